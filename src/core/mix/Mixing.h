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

// Takes all eight ships of the set on grid row `row`, in order. A pending mix is lost by it:
// the player is asked first (MayDropPendingMix), and a Cancel keeps the mix and loads nothing.
void LoadWholeSet(MainState& m, int row);

// Before the pending mix is lost, asks `question` with Save, Discard and Cancel. Save runs the
// window's Save into the game, with its own confirmation; where there is no game set to save
// into the player is told to use Save As. Returns whether the caller may go on: at once when
// no mix is pending, on Discard (the mix is still pending: the caller drops it), and on Save
// once the mix was saved and is no longer pending. Cancel, Escape, a declined or failed save
// keep the mix, and the caller does nothing.
bool MayDropPendingMix(MainState& m, const QString& question);

// Drops the mix: the slots keep the game's ships again.
void CancelMix(MainState& m);

// Slot `slot` back to the game's ship, uncoloured, its name no longer bold; with no slot left
// changed the mix is no longer pending, as after Cancel. A slot without a change is left alone.
void RevertSlot(MainState& m, int slot);

// The drop, the whole-set load, Cancel, the revert and the colouring's OK are each one step of
// the mix's history (MainState::history). Undo shows the slots as they were before the last
// step done, Redo as after the next one undone; each does nothing when there is none.
void UndoMixStep(MainState& m);
void RedoMixStep(MainState& m);

// The ship slot `slot` holds, as its own sheet has it: the thumbnail before any colouring. Save
// recolours that ship once with the slot's colouring, so the hue and saturation dialog starts
// from it too, never from a thumbnail already recoloured.
QImage UncolouredThumbnail(const MainState& m, int slot);

}  // namespace vx
