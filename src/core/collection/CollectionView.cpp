#include "collection/CollectionView.h"

#include "base/Error.h"
#include "base/Guard.h"
#include "ships/ShipGraphics.h"

#include <algorithm>
#include <cstdlib>

namespace vx {
namespace {

PictureBox& Cell(MainState& m, int c) {
    return m.picShipColl[static_cast<size_t>(c)];
}
Label& RowName(MainState& m, int j) {
    return m.lblCollName[static_cast<size_t>(j)];
}

}  // namespace

void DrawCollectionRow(MainState& m, int row, const QString& setName) {
    // Only the thumbnails are decoded.
    const BitmapParts sheet = LoadSetThumbnails(m.app, setName);
    RowName(m, row).caption = setName;
    for (int k = 0; k < kShipCount; ++k) {
        PictureBox& cell = Cell(m, kGridColumns * row + k);
        CopyPart(sheet, static_cast<size_t>(k), cell.image, {0, 0});
        cell.enabled = true;
    }
}

const QString& CollectionName(const MainState& m, int index) {
    if (index < 0 || index >= m.CollectionNames.size()) Raise(err::SubscriptOutOfRange);
    return m.CollectionNames[index];
}

void FastLoad(MainState& m, int direction) {
    Guarded(m.app.shell, QStringLiteral("Error FastLoad() :"), AfterFailure::EndProgram, [&] {
        if (direction == 0) {
            for (int c = 0; c < kGridCells - kGridColumns; ++c)
                Cell(m, c).image = Cell(m, c + kGridColumns).image;
            for (int j = 0; j < kGridRows - 1; ++j)
                RowName(m, j).caption = RowName(m, j + 1).caption;
            DrawCollectionRow(m, kGridRows - 1, CollectionName(m, m.PageOffset + kGridRows - 1));
        } else if (direction == -1) {
            for (int c = kGridCells - 1; c >= kGridColumns; --c)
                Cell(m, c).image = Cell(m, c - kGridColumns).image;
            for (int j = kGridRows - 1; j >= 1; --j)
                RowName(m, j).caption = RowName(m, j - 1).caption;
            DrawCollectionRow(m, 0, CollectionName(m, m.PageOffset));
        }
    });
}

void ClearCollectionGrid(MainState& m) {
    for (PictureBox& cell : m.picShipColl) {
        cell.clear();
        cell.enabled = false;
    }
    for (Button& button : m.cmdAll) button.enabled = false;
    for (Button& button : m.cmdRemove) button.enabled = false;
    for (Label& label : m.lblCollName) label.caption.clear();
    m.cmdCollUp.enabled = false;
    m.cmdCollDown.enabled = false;
}

void PageDown(MainState& m) {
    m.StopAnimation();
    m.PageOffset = Checked32(m.PageOffset + 1);
    FastLoad(m, 0);
    m.cmdCollUp.enabled = true;
    if (m.CollectionCount - m.PageOffset <= kGridRows) m.cmdCollDown.enabled = false;
}

void PageUp(MainState& m) {
    m.StopAnimation();
    m.PageOffset = Checked32(m.PageOffset - 1);
    FastLoad(m, -1);
    m.cmdCollDown.enabled = true;
    if (m.PageOffset == 0) m.cmdCollUp.enabled = false;
}

void PageBy(MainState& m, int sets) {
    if (sets == 0 || !(sets < 0 ? m.cmdCollUp.enabled : m.cmdCollDown.enabled)) return;
    const int last = std::max(0, m.CollectionCount - kGridRows);
    const int target = std::clamp(m.PageOffset + sets, 0, last);
    if (std::abs(target - m.PageOffset) < kGridRows) {
        while (m.PageOffset < target) PageDown(m);
        while (m.PageOffset > target) PageUp(m);
        return;
    }
    m.StopAnimation();
    m.PageOffset = Checked32(target);
    Guarded(m.app.shell, QStringLiteral("Error FastLoad() :"), AfterFailure::EndProgram, [&] {
        for (int j = 0; j < kGridRows; ++j)
            DrawCollectionRow(m, j, CollectionName(m, m.PageOffset + j));
    });
    m.cmdCollUp.enabled = m.PageOffset > 0;
    m.cmdCollDown.enabled = m.CollectionCount - m.PageOffset > kGridRows;
}

void PageHome(MainState& m) {
    PageBy(m, -m.PageOffset);
}

void PageEnd(MainState& m) {
    PageBy(m, m.CollectionCount - kGridRows - m.PageOffset);
}

void HoverCell(MainState& m, int cell) {
    m.HoverShip = Checked32(cell % kGridColumns);
    m.HoverSet = Checked32(cell / kGridColumns + m.PageOffset);
    m.lblShipDesc.caption = CollectionName(m, m.HoverSet) + QStringLiteral("'s ") +
                            ShipDescriptions[static_cast<size_t>(m.HoverShip)];
}

void ClearHoverDescription(MainState& m) {
    m.lblShipDesc.caption.clear();
}

void MoveCellFocus(MainState& m, int cell, int rows, int columns) {
    const int row = cell / kGridColumns + rows;
    const int column = cell % kGridColumns + columns;
    int focused = cell;
    if (row < 0 || row >= kGridRows)
        PageBy(m, rows);  // the rows move under the focus
    else if (column >= 0 && column < kGridColumns && Cell(m, kGridColumns * row + column).enabled)
        focused = kGridColumns * row + column;
    m.focusedCell = focused;
    m.focusedSlot = -1;
    HoverCell(m, focused);
}

}  // namespace vx
