#pragma once

#include "base/MainState.h"

#include <cstdint>

namespace vx {

// Reads the sheet of set `setName`, names grid row `row` after it, draws frame 0 of each ship
// into the row's cells and enables them.
void DrawCollectionRow(MainState& m, int row, const QString& setName);

// The name of set `index` of the collection; fails with 9 when there is no such set.
const QString& CollectionName(const MainState& m, int index);

// The sets shown: the whole collection or, while the find box holds text, the sets it found
// (collection/FindSets). PageOffset and the grid's rows count in the sets shown; a slot, the
// preview and the description keep the set's index into CollectionNames.
std::int32_t ShownCount(const MainState& m);
// The CollectionNames index of shown set `shown`; fails with 9 when there is no such set.
std::int32_t ShownSet(const MainState& m, int shown);
// The CollectionNames index of the set on grid row `row` of the page.
std::int32_t RowSet(const MainState& m, int row);

// Draws the page over the sets shown after the list or the find changed: PageOffset moves to
// the first of `pageTo` that is shown and is then kept inside the list; the rows, their
// buttons, the paging buttons, the scroll bar and the frame caption follow. It enables, as a
// scan does: the grid is empty before (ClearCollectionGrid).
void ShowCollectionPage(MainState& m, const QStringList& pageTo = {});
// The scroll bar beside the rows follows the page: its value is PageOffset, its range the
// sets shown, and it moves while either paging button can.
void ShowScrollPosition(MainState& m);

// Slides the collection view by one set after PageOffset has been changed: direction 0
// moves it forward (the next set is read into row 7), -1 back (the previous set is read
// into row 0); any other value does nothing. The rows that move keep their pictures; only
// the new row's sheet is read from disk. Any failure ends the program with its message.
void FastLoad(MainState& m, int direction);

// Empties the whole view: every cell black and disabled, the row buttons, both paging
// buttons and the scroll bar disabled, the set names blank.
void ClearCollectionGrid(MainState& m);

// The paging buttons: one set forward or back, stopping a running preview first.
void PageDown(MainState& m);
void PageUp(MainState& m);
// The scroll bar moved to `value`: the page goes there, as PageBy goes.
void PageTo(MainState& m, int value);

// Pages the view by `sets` sets (negative: back), as far as the collection goes: a few
// sets slide one at a time as the paging buttons do; a jump of a page or more draws the new
// page's eight rows. The paging buttons end up enabled exactly as single steps leave them.
// Does nothing when the paging button of that direction is disabled.
void PageBy(MainState& m, int sets);
// The first and the last page.
void PageHome(MainState& m);
void PageEnd(MainState& m);

// The pointer is over cell `cell`: remembers its set and ship and describes them
// ("Alpha's Weasal").
void HoverCell(MainState& m, int cell);
// The pointer is over the collection frame's background: the description goes blank.
void ClearHoverDescription(MainState& m);

// Moves the keyboard focus from cell `cell` one step across the grid (`rows` and `columns`
// each -1, 0 or 1) onto a cell that shows a ship, and describes the ship it is on. A step past
// the top or the bottom row pages the collection one set, as the paging buttons do where they
// are enabled, and the focus stays on its row; a step off either side, or onto an empty row,
// leaves it where it is.
void MoveCellFocus(MainState& m, int cell, int rows, int columns);

}  // namespace vx
