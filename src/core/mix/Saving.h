#pragma once

#include "base/AtomicWriter.h"
#include "base/MainState.h"

#include <QString>

namespace vx {

// Save: after the player's Yes, makes the mix the game's ship graphics. The new sheet and the
// rolls of the slots with a collection ship or a colouring are composed in memory, each for
// the files of the game it replaces (its ".bm2" and its ".bmp", whichever exist, as spelled on
// disk; a new ".bm2" where the game has neither), and staged beside their targets; only once every
// one of them is written in full (and the game's own files are in the backup) do they replace the
// targets, so a failure leaves every game file as it was. Failures show "Error Saving into Current.
// cmdSave_Click
// :" and the number, with the reason on a line below, and the program goes on with the mix pending
// as it was. A save that got through says so on the status line ("Saved 3 ships into ...").
// `step` is the writers' test seam.
void SaveIntoGame(MainState& m, const WriteStep* step = nullptr);

// Save As: asks for a set name, stores the mix (SaveSetAs) in a hidden folder of the
// collection and renames that to the name once the set is complete, then shows the collection
// again with the new set and says so on the status line ("ShipSet saved into collection as
// [name]"). A failure is told with its reason; no half set stays, even when the program is
// killed, and the mix stays pending.
void SaveAs(MainState& m, const WriteStep* step = nullptr);

// Writes the mix into the existing, empty folder `folder`: "Ships.bmp" and the eight rolls
// as ".bmp", all staged first and then put in place. Changes no slot, label or button. Fails
// with a classic number; the caller reports it.
void SaveSetAs(MainState& m, const QString& folder, const WriteStep* step = nullptr);

}  // namespace vx
