#include "mix/Mixing.h"

#include "base/Error.h"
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
    m.ResetSlots();
    const std::int16_t setIndex = Checked16(m.PageOffset + row);
    for (int i = 0; i < kShipCount; ++i) {
        app.SlotAssignment[static_cast<size_t>(i)].setIndex = setIndex;
        app.SlotAssignment[static_cast<size_t>(i)].shipIndex = static_cast<std::int16_t>(i);
    }
    for (int i = 0; i < kShipCount; ++i) {
        m.picThumbCurrent[static_cast<size_t>(i)].image =
            m.picShipColl[static_cast<size_t>(kGridColumns * row + i)].image;
        m.lblSName[static_cast<size_t>(i)].bold = true;
    }
    m.MarkMixPending();
}

void CancelMix(MainState& m) {
    m.StopAnimation();
    ShowGameShipsAgain(m);
}

}  // namespace vx
