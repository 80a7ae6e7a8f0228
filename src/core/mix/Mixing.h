#pragma once

#include "base/MainState.h"

namespace vx {

// A left press on collection cell `cell`: stops a running preview and makes the cell's
// picture the drag icon of a drag of that cell.
void StartDrag(MainState& m, int cell);

// The dragged cell `sourceCell` is dropped on current slot `slot`: the slot shows the ship
// and will take it from the set and column that were under the pointer when the drag began,
// in its own colours (a colouring the slot had is dropped). A drop that is not of the cell
// being dragged changes nothing.
void DropOnSlot(MainState& m, int slot, int sourceCell);

// The drag is over, wherever it was released.
void EndDrag(MainState& m);

// Takes all eight ships of the set on grid row `row`, in order, dropping any earlier mix.
void LoadWholeSet(MainState& m, int row);

// Drops the mix: the slots keep the game's ships again.
void CancelMix(MainState& m);

}  // namespace vx
