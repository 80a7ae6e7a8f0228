#pragma once

// Finding sets by name as the player types: the find box narrows the collection view to the
// sets whose names hold its text, without regard to letter case or accents.

#include "base/MainState.h"

#include <QString>

namespace vx {

// Whether the find box holds text, so that only the sets it found are shown.
bool Finding(const MainState& m);

// `name` as finding compares it: decomposed, without its combining marks, case-folded; so
// "aurora" is found in "Áurora II".
QString FoldedForFinding(const QString& name);

// Folds the names new to CollectionNames since the last time (foldedNames follows
// CollectionNames, entry for entry, each name the very string the list holds): each name is
// folded once, the first time it is searched, and keeps its folding while it stays. Finding runs
// it before every search, so a scan that is never searched folds nothing, and a list changed in
// any way is folded before it is searched.
void KeepFoldedNames(MainState& m);

// Works out the sets shown again over CollectionNames as it is now, in its order: those whose
// folded names hold the folded find text. Typing folds only the find text.
void NarrowCollection(MainState& m);

// Where the set at CollectionNames index `set` stands among the sets shown; -1 when it is not
// shown.
int ShownPosition(const MainState& m, int set);

// The frame caption: "Collection : 12 Shipset(s) : 96 Ships"; while finding, how many of
// how many sets are shown, "Collection : 3 of 12 Shipset(s) : 24 Ships".
QString CollectionCaption(const MainState& m);

// The find box's text became `text` (typed, deleted, pasted): the view shows the sets whose
// names hold it, from the first one on. Emptied, it shows the whole collection again at the
// page of the set that was on top. A sheet that cannot be read ends the program, as paging
// does.
void FindText(MainState& m, const QString& text);

// Whether text typed while the collection has the focus starts a find: printable text, but
// not the keys that mix from the keyboard (the digits 1 to 8 and Space).
bool StartsFind(const QString& typed);

}  // namespace vx
