#pragma once

#include "base/MainState.h"

namespace vx {

// Scans the Shipsets folder, keeps the names of the sets CheckDir accepts, and fills the
// visible page of the collection grid, its row buttons, the paging buttons and the frame
// caption. Any failure ends the program with its message. When `pageTo` names accepted sets,
// the page first moves to the one that comes first in the list (to row 0 where enough sets
// follow it).
void LoadCollection(MainState& m, const QStringList& pageTo = {});

class EarlyScan;
// The scan at start-up: the same, taking the reads `early` made when its listing is the one
// they were made for and no message was shown since the program started.
void LoadCollectionAtStart(MainState& m, EarlyScan* early);

// After new sets came into the collection: the grid is scanned afresh (paging to `pageTo` as
// LoadCollection does), then the mix is dropped, since its set indexes no longer hold, and the
// game's ships are shown again (ShowGameShipsAgain).
void RescanWithNewSets(MainState& m, const QStringList& pageTo = {});

}  // namespace vx
