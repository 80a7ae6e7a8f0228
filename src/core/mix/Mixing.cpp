#include "mix/Mixing.h"

#include "base/Error.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

namespace vx {

void StartDrag(MainState& m, int c) {
    m.StopAnimation();
    const QImage& image = m.picShipColl[static_cast<size_t>(c)].image;
    // Entry 1 of the image list is the drag icon; earlier drags' entries are of no further
    // use, so the list never grows beyond it.
    m.imgListIcons.assign(1, image);
    m.dragIcon = m.imgListIcons.front();
    m.dragCell = c;
}

void DropOnSlot(MainState& m, int s, int sourceCell) {
    if (s < 0 || s >= kShipCount || sourceCell < 0 || sourceCell >= kGridCells ||
        sourceCell != m.dragCell)
        return;
    AppState& app = m.app;
    const auto slot = static_cast<size_t>(s);
    m.picThumbCurrent[slot].image = m.picShipColl[static_cast<size_t>(sourceCell)].image;
    app.SlotAssignment[slot].setIndex = m.HoverSet;
    app.SlotAssignment[slot].shipIndex = m.HoverShip;
    m.lblSName[slot].bold = true;
    m.MarkMixPending();
}

void EndDrag(MainState& m) {
    m.dragCell = -1;
    m.dragIcon = QImage();
}

void LoadWholeSet(MainState& m, int r) {
    AppState& app = m.app;
    m.StopAnimation();
    m.ResetSlots();
    const std::int16_t setIndex = Checked16(m.PageOffset + r);
    for (int i = 0; i < kShipCount; ++i) {
        app.SlotAssignment[static_cast<size_t>(i)].setIndex = setIndex;
        app.SlotAssignment[static_cast<size_t>(i)].shipIndex = static_cast<std::int16_t>(i);
    }
    for (int i = 0; i < kShipCount; ++i) {
        m.picThumbCurrent[static_cast<size_t>(i)].image =
            m.picShipColl[static_cast<size_t>(kGridColumns * r + i)].image;
        m.lblSName[static_cast<size_t>(i)].bold = true;
    }
    m.MarkMixPending();
}

void CancelMix(MainState& m) {
    m.StopAnimation();
    ShowGameShipsAgain(m);
}

}  // namespace vx
