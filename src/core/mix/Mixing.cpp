#include "mix/Mixing.h"

#include "base/Error.h"
#include "base/Pictures.h"
#include "collection/CollectionView.h"
#include "mix/Saving.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

namespace vx {

void StartDrag(MainState& m, int cell) {
    m.StopAnimation();
    const QImage& image = m.picShipColl[static_cast<size_t>(cell)].image;
    // Entry 1 of the image list is the drag icon; earlier drags' entries are of no further
    // use, so the list never grows beyond it.
    m.imgListIcons.assign(1, image);
    m.dragIcon = m.imgListIcons.front();
    m.dragCell = cell;
}

void DropOnSlot(MainState& m, int slot, int sourceCell) {
    if (slot < 0 || slot >= kShipCount || sourceCell < 0 || sourceCell >= kGridCells ||
        sourceCell != m.dragCell)
        return;
    AppState& app = m.app;
    const auto k = static_cast<size_t>(slot);
    m.picThumbCurrent[k].image = m.picShipColl[static_cast<size_t>(sourceCell)].image;
    // The slot shows the new ship in its own colours, so a colouring chosen for the earlier
    // ship goes with it: what a slot shows is what a save writes.
    app.SlotAssignment[k] = SlotRecord{};
    app.SlotAssignment[k].setIndex = m.HoverSet;
    app.SlotAssignment[k].shipIndex = m.HoverShip;
    m.lblSName[k].bold = true;
    m.MarkMixPending();
}

void EndDrag(MainState& m) {
    m.dragCell = -1;
    m.dragIcon = QImage();
}

void LoadWholeSet(MainState& m, int row) {
    AppState& app = m.app;
    m.StopAnimation();
    const std::int32_t setIndex = RowSet(m, row);
    if (!MayDropPendingMix(m, QStringLiteral("Save the changes to the current ships before you "
                                             "load the shipset [") +
                                  CollectionName(m, setIndex) + QStringLiteral("]?")))
        return;
    m.ResetSlots();
    for (int i = 0; i < kShipCount; ++i) {
        app.SlotAssignment[static_cast<size_t>(i)].setIndex = setIndex;
        app.SlotAssignment[static_cast<size_t>(i)].shipIndex = i;
    }
    for (int i = 0; i < kShipCount; ++i) {
        m.picThumbCurrent[static_cast<size_t>(i)].image =
            m.picShipColl[static_cast<size_t>(kGridColumns * row + i)].image;
        m.lblSName[static_cast<size_t>(i)].bold = true;
    }
    m.MarkMixPending();
}

bool MayDropPendingMix(MainState& m, const QString& question) {
    if (!m.MixPending()) return true;
    Shell& shell = m.app.shell;
    switch (shell.msgBox(question, kAppTitle, MsgButtons::SaveDiscardCancel)) {
        case Answer::Discard:
            return true;
        case Answer::Save:
            if (!m.cmdSave.enabled) {
                shell.msgBox(
                    QStringLiteral("There is no game folder to save the current ships "
                                   "into: choose one with File, Continuum Dir, or keep "
                                   "them in the collection with Save As."));
                return false;
            }
            SaveIntoGame(m);
            // A declined or failed save leaves the mix pending.
            return !m.MixPending();
        default:
            return false;
    }
}

void CancelMix(MainState& m) {
    m.StopAnimation();
    ShowGameShipsAgain(m);
}

QImage UncolouredThumbnail(const MainState& m, int slot) {
    const auto k = static_cast<size_t>(slot);
    const QImage& shown = m.picThumbCurrent.at(k).image;
    const SlotRecord& record = m.app.SlotAssignment.at(k);
    if (record.saturation <= 0) return shown;
    if (record.shipIndex < 0) return Thumbnail(m.picCurrent.picture, slot);
    QImage own = BlackImage(shown.width(), shown.height());
    CopyPart(LoadSetThumbnails(m.app, m.CollectionNames.value(record.setIndex)),
             static_cast<size_t>(record.shipIndex), own, {0, 0});
    return own;
}

}  // namespace vx
