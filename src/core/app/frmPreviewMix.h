#pragma once

#include "base/Controls.h"
#include "base/Layout.h"
#include "base/MainState.h"
#include "mix/SaveSteps.h"

#include <QString>

#include <array>
#include <optional>

namespace vx {

// View > Preview Mix: the eight current slots side by side, each turning through the 40
// frames of its band, drawn from the bands Save would write into the game's sheet
// (ComposeMixBands, colourings applied). The window follows the mix by itself: each tick
// first compares a key of the mix (the slot records, their sets' names, the game's sheet as
// shown) with the key its bands were composed for, and composes them again only when the two
// differ. No step that changes the mix has to tell it, and a tick that finds the mix as it was
// reads and recolours nothing.
class frmPreviewMix : public Window {
public:
    explicit frmPreviewMix(const MainState& main);

    // The frame each slot shows now (36 x 36), the same frame number for all eight.
    std::array<PictureBox, kSlotCount> picSlot;
    // The ship's name under each slot, bold where the mix changes the game's ship.
    std::array<Label, kSlotCount> lblSlot;
    // Why the mix cannot be shown (a set's sheet gone or unreadable), empty when it can.
    Label lblProblem;
    // Moves every slot on by one frame while the window is open.
    Timer tmrTurn;
    int frame = 0;  // 0 to kFrameCount - 1

    // Opening the window: the mix composed afresh, frame 0, the timer running.
    void Form_Load();
    // Each tick of tmrTurn: the mix followed, then the next frame.
    void tmrTurn_Timer();
    // The title-bar button: the timer stops and the window is hidden.
    void Form_Unload();

    // Composes the bands again when the mix differs from the one they were composed for and
    // paints the frame shown; whether it composed.
    bool FollowMix();
    // The bands the slots turn through: what Save would write for them.
    const MixBands& bands() const { return bands_; }
    // The main window whose mix is shown.
    const MainState& main() const { return main_; }

private:
    // What the bands depend on, cheap to take and compare.
    struct MixKey {
        std::array<SlotRecord, kSlotCount> slots;
        std::array<QString, kSlotCount> setNames;  // empty for a game's slot
        qint64 shownSheet = 0;                     // the cache key of picCurrent's picture
        bool operator==(const MixKey&) const = default;
    };
    MixKey keyOfMix() const;
    void paintFrame();

    const MainState& main_;
    MixBands bands_;
    std::optional<MixKey> composedFor_;
};

}  // namespace vx
