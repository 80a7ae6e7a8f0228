#pragma once

#include "base/MainState.h"
#include "collection/ReadAhead.h"

#include <functional>
#include <optional>

namespace vx {

// Scans the Shipsets folder, keeps the names of the sets CheckDir accepts, and fills the
// visible page of the collection grid, its row buttons, the paging buttons and the frame
// caption. Any failure ends the program with its message. What was refused or mended is shown
// afterwards in one window (TellSetProblems). When `pageTo` names accepted sets,
// the page first moves to the one that comes first in the list (to row 0 where enough sets
// follow it). A mix history with a step that takes a ship from a set no longer listed is
// cleared.
void LoadCollection(MainState& m, const QStringList& pageTo = {});

// What was read of the collection before the scan, handed over when the scan asks for it.
using TakeEarlyReads = std::function<std::optional<CollectionReadAhead>()>;
// The scan at start-up: the same, taking the reads made before it (`takeEarly`, once the scan
// has listed the collection itself) and using them when it lists the same folder and the same
// names, each measuring only while its file is unchanged.
void LoadCollectionAtStart(MainState& m, const TakeEarlyReads& takeEarly);

// After new sets came into the collection (Save As, an add): each of `names` is checked as the
// scan checks it (missing rolls written flat) and, when accepted, placed into CollectionNames
// at its place in the collection's order (newest first: at the top), without reading the other sets
// again; the entries the last look refused are checked again with them (one no longer there is left
// out), since a scan tells their problems every time. Then the grid is drawn as LoadCollection
// draws it, paged to the first of `names` in the list, the mix is dropped, since its set indexes no
// longer hold, and the game's ships are shown again (ShowGameShipsAgain). The problems are
// those a scan of the whole folder would give: shown as LoadCollection shows them or, with
// `problems`, added to it for the caller to tell.
void InsertNewSets(MainState& m, const QStringList& names, QStringList* problems = nullptr);

// The View menu's choice of order: CollectionNames put into `order` without reading the sets
// again (newest first reads when each set's folder arrived), the pending mix kept with each
// slot on its set, and the grid drawn from the first page; the caption stays as it was.
void ChangeCollectionOrder(MainState& m, CollectionOrder order);
// The View menu's check marks on the order in force.
void ShowCollectionOrder(MainState& m);

// Shows the lines ("Name: reason") in the problems window, opening it over the main window;
// with none, an open problems window closes, since what it told no longer holds.
void TellSetProblems(MainState& m, const QStringList& problems);

}  // namespace vx
