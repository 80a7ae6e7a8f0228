/*
 * Draws the grid of ship sets and moves it over the sets shown. PageOffset is the shared state: a
 * grid row plus PageOffset is a position among the sets shown, and RowSet turns it into an index
 * into CollectionNames. ShowCollectionPage builds a page on an emptied grid; PageDown and PageUp
 * then slide it through FastLoad, and PageBy chooses between sliding and redrawing. PageOffset has
 * to change before rows are drawn, and the paging buttons before ShowScrollPosition, which reads
 * them.
 */
#include "collection/CollectionView.h"

#include "base/Error.h"
#include "base/Guard.h"
#include "collection/FindSets.h"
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

std::int32_t ShownCount(const MainState& m) {
    return Finding(m) ? static_cast<std::int32_t>(m.shownSets.size()) : m.CollectionCount;
}

// Without a find the position is already the index; during a find shownSets maps it. The range
// check covers both cases.
std::int32_t ShownSet(const MainState& m, int shown) {
    if (shown < 0 || shown >= ShownCount(m)) Raise(err::SubscriptOutOfRange);
    return Finding(m) ? m.shownSets[static_cast<size_t>(shown)] : shown;
}

std::int32_t RowSet(const MainState& m, int row) {
    return ShownSet(m, Checked32(m.PageOffset + row));
}

void ShowCollectionPage(MainState& m, const QStringList& pageTo) {
    NarrowCollection(m);
    const int shown = ShownCount(m);
    // After sets were added the page moves to the first of them that is shown.
    int first = -1;
    // The smallest position wins, whatever the order of the names: sets shown at 9 and 4 move the
    // page to 4.
    for (const QString& name : pageTo) {
        const int at = ShownPosition(m, static_cast<int>(m.CollectionNames.indexOf(name)));
        if (at >= 0 && (first < 0 || at < first)) first = at;
    }
    if (first >= 0) m.PageOffset = Checked32(first);

    // The list may have shrunk under the page: keep every row on a set and every earlier set
    // reachable.
    m.PageOffset = Checked32(std::clamp<int>(m.PageOffset, 0, std::max(0, shown - kGridRows)));

    // Rows past the last set shown are not touched and stay as ClearCollectionGrid left them.
    const int rows = std::min<int>(kGridRows, shown);
    for (int j = 0; j < rows; ++j) {
        m.cmdAll[static_cast<size_t>(j)].enabled = true;
        m.cmdRemove[static_cast<size_t>(j)].enabled = true;
        DrawCollectionRow(m, j, m.CollectionNames[RowSet(m, j)]);
    }
    if (shown - m.PageOffset > kGridRows) m.cmdCollDown.enabled = true;
    if (m.PageOffset > 0) m.cmdCollUp.enabled = true;
    ShowScrollPosition(m);
    m.mnuExportSet.enabled = m.CollectionCount > 0;
    m.fraCollection.caption = CollectionCaption(m);
}

void ShowScrollPosition(MainState& m) {
    ScrollBar& bar = m.scrCollection;
    bar.min = 0;
    bar.max = std::max(0, ShownCount(m) - kGridRows);
    bar.value = bar.bounded(m.PageOffset);
    // The bar takes its state from the paging buttons, so callers settle those first.
    bar.enabled = m.cmdCollUp.enabled || m.cmdCollDown.enabled;
}

void DrawCollectionRow(MainState& m, int row, const QString& setName) {
    // Only the thumbnails are decoded.
    const BitmapParts sheet = LoadSetThumbnails(m.app, setName);
    RowName(m, row).caption = setName;
    for (int k = 0; k < kShipCount; ++k) {
        PictureBox& cell = Cell(m, kGridColumns * row + k);
        CopyPart(sheet, static_cast<size_t>(k), cell.image, {0, 0});
        // Enabled marks a cell that holds a ship; MoveCellFocus steps only onto such cells.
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
            // Runs upwards so that each row is copied before it is overwritten; the other
            // direction runs downwards for the same reason.
            for (int c = 0; c < kGridCells - kGridColumns; ++c)
                Cell(m, c).image = Cell(m, c + kGridColumns).image;
            for (int j = 0; j < kGridRows - 1; ++j)
                RowName(m, j).caption = RowName(m, j + 1).caption;
            // RowSet reads the PageOffset the caller has already moved, so this is the set that
            // just came into view.
            DrawCollectionRow(m, kGridRows - 1, CollectionName(m, RowSet(m, kGridRows - 1)));
        } else if (direction == -1) {
            for (int c = kGridCells - 1; c >= kGridColumns; --c)
                Cell(m, c).image = Cell(m, c - kGridColumns).image;
            for (int j = kGridRows - 1; j >= 1; --j)
                RowName(m, j).caption = RowName(m, j - 1).caption;
            DrawCollectionRow(m, 0, CollectionName(m, RowSet(m, 0)));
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
    // Comes after both paging buttons are off, which disables the bar too.
    ShowScrollPosition(m);
}

// Does not check for the end of the list itself: past it, RowSet fails inside FastLoad and the
// program ends. Callers go by cmdCollDown or, as PageBy does, by a bounded target.
void PageDown(MainState& m) {
    m.StopAnimation();
    m.PageOffset = Checked32(m.PageOffset + 1);
    FastLoad(m, 0);
    m.cmdCollUp.enabled = true;
    // With 20 sets shown, the step to offset 12 leaves exactly eight, so the button goes off.
    if (ShownCount(m) - m.PageOffset <= kGridRows) m.cmdCollDown.enabled = false;
    ShowScrollPosition(m);
}

void PageUp(MainState& m) {
    m.StopAnimation();
    m.PageOffset = Checked32(m.PageOffset - 1);
    FastLoad(m, -1);
    m.cmdCollDown.enabled = true;
    if (m.PageOffset == 0) m.cmdCollUp.enabled = false;
    ShowScrollPosition(m);
}

void PageBy(MainState& m, int sets) {
    if (sets == 0 || !(sets < 0 ? m.cmdCollUp.enabled : m.cmdCollDown.enabled)) return;
    const int last = std::max(0, ShownCount(m) - kGridRows);
    const int target = std::clamp(m.PageOffset + sets, 0, last);
    // With 20 sets shown and the page at 3, a move by 5 slides five times to 8; a move by 20 is
    // cut to 12, nine sets away, and redraws every row once.
    if (std::abs(target - m.PageOffset) < kGridRows) {
        while (m.PageOffset < target) PageDown(m);
        while (m.PageOffset > target) PageUp(m);
        return;
    }
    m.StopAnimation();
    m.PageOffset = Checked32(target);
    Guarded(m.app.shell, QStringLiteral("Error FastLoad() :"), AfterFailure::EndProgram, [&] {
        for (int j = 0; j < kGridRows; ++j)
            DrawCollectionRow(m, j, CollectionName(m, RowSet(m, j)));
    });
    // Both buttons are set outright because a jump can leave either end and reach the other.
    m.cmdCollUp.enabled = m.PageOffset > 0;
    m.cmdCollDown.enabled = ShownCount(m) - m.PageOffset > kGridRows;
    ShowScrollPosition(m);
}

void PageTo(MainState& m, int value) {
    if (!m.scrCollection.enabled) return;
    PageBy(m, m.scrCollection.bounded(value) - m.PageOffset);
}

void PageHome(MainState& m) {
    PageBy(m, -m.PageOffset);
}

void PageEnd(MainState& m) {
    // With fewer sets than rows this can be negative; PageBy then finds cmdCollUp disabled or cuts
    // the target to 0.
    PageBy(m, ShownCount(m) - kGridRows - m.PageOffset);
}

void HoverCell(MainState& m, int cell) {
    m.HoverShip = Checked32(cell % kGridColumns);
    m.HoverSet = RowSet(m, cell / kGridColumns);
    m.lblShipDesc.caption = CollectionName(m, m.HoverSet) + QStringLiteral("'s ") +
                            ShipDescriptions[static_cast<size_t>(m.HoverShip)];
}

void ClearHoverDescription(MainState& m) {
    m.lblShipDesc.caption.clear();
}

void MoveCellFocus(MainState& m, int cell, int rows, int columns) {
    const int row = cell / kGridColumns + rows;
    const int column = cell % kGridColumns + columns;
    // The column is tested before the cell is looked up, since a column of -1 would otherwise name
    // the last cell of the row above.
    int focused = cell;
    if (row < 0 || row >= kGridRows)
        PageBy(m, rows);  // the rows move under the focus
    else if (column >= 0 && column < kGridColumns && Cell(m, kGridColumns * row + column).enabled)
        focused = kGridColumns * row + column;
    m.focusedCell = focused;
    m.focusedSlot = -1;
    // Also runs when the focus stayed put, because paging may have brought another set under it.
    HoverCell(m, focused);
}

}  // namespace vx
