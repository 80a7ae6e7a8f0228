#include "app/frmPreviewMix.h"

#include "base/Error.h"
#include "base/Pictures.h"
#include "base/ShipTables.h"
#include "ships/ShipGraphics.h"

namespace vx {

frmPreviewMix::frmPreviewMix(const MainState& main)
    : Window(QStringLiteral("frmPreviewMix")), main_(main) {
    caption = QStringLiteral("Preview Mix");
    for (size_t k = 0; k < kSlotCount; ++k) {
        picSlot[k].enabled = true;
        lblSlot[k].caption = kShipLabels[k];
    }
    tmrTurn.interval = 100;
}

void frmPreviewMix::Form_Load() {
    icon = main_.icon;
    frame = 0;
    composedFor_.reset();
    FollowMix();
    tmrTurn.enabled = true;
}

void frmPreviewMix::tmrTurn_Timer() {
    if (!tmrTurn.enabled) return;  // a tick already queued when the window closed
    frame = (frame + 1) % kFrameCount;
    if (!FollowMix()) paintFrame();
}

void frmPreviewMix::Form_Unload() {
    tmrTurn.enabled = false;
    visible = false;
    main_.app.shell.hideWindow(*this);
}

frmPreviewMix::MixKey frmPreviewMix::keyOfMix() const {
    MixKey key{main_.app.SlotAssignment, {}, main_.picCurrent.picture.cacheKey()};
    for (size_t k = 0; k < kSlotCount; ++k)
        if (key.slots[k].shipIndex >= 0)
            key.setNames[k] = main_.CollectionNames.value(key.slots[k].setIndex);
    return key;
}

bool frmPreviewMix::FollowMix() {
    const MixKey key = keyOfMix();
    if (composedFor_ == key) return false;
    // Taken before composing: a missing file is told in a box, during which the timer ticks
    // on, and those ticks must not compose (and tell) again.
    composedFor_ = key;
    try {
        bands_ = ComposeMixBands(main_);
        lblProblem.caption.clear();
    } catch (const Error& e) {
        // Save would fail the same way; the window says why instead of showing a mix.
        bands_.fill(BlackImage(kSheetWidth, kBandHeight));
        lblProblem.caption = QStringLiteral("The mix cannot be shown: ") + e.description() +
                             QStringLiteral(" (%1)").arg(e.number());
        if (!e.file().isEmpty()) lblProblem.caption += QStringLiteral(", ") + e.reason();
    }
    for (size_t k = 0; k < kSlotCount; ++k)
        lblSlot[k].bold = key.slots[k].shipIndex >= 0 || key.slots[k].saturation > 0;
    paintFrame();
    return true;
}

void frmPreviewMix::paintFrame() {
    const QRect shown = FrameRect(0, frame);
    for (size_t k = 0; k < kSlotCount; ++k) picSlot[k].image = bands_[k].copy(shown);
}

}  // namespace vx
