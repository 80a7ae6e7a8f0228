#pragma once

#include "base/MainState.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <limits>
#include <vector>

namespace vx {

// When a set arrived in the collection, in nanoseconds since 1970: the last change of the
// set folder's own entry in Shipsets, the time the system keeps for it as the inode's change
// time (Linux) or the file's ChangeTime (Windows). The system sets it when the folder is
// made, when it is renamed or moved into Shipsets (a move within a disk keeps the birth and
// creation times, so those would count a folder moved in by hand from when it was unpacked
// elsewhere), and when an entry inside it is added, removed or replaced (the flat rolls a
// scan writes, the player's own edits). A set placed by the program, by Save As and by the
// player's hand all count from the moment they came in. A link in Shipsets counts as itself,
// not as what it points to. An entry that cannot be looked at counts as never arrived: it
// comes last.
using ArrivalTime = std::int64_t;
inline constexpr ArrivalTime kNeverArrived = std::numeric_limits<ArrivalTime>::min();

// The arrival of each of `names`, entries of the folder `setsFolder`, in their order.
std::vector<ArrivalTime> ArrivalsIn(const QString& setsFolder, const QStringList& names);

// Whether set `a` comes before set `b` in the collection's order: by name, as the folder
// listing sorts (ListedBefore); newest first, the later arrival first (setArrivals) and
// sets that arrived at the same moment by name.
bool ComesBefore(const MainState& m, const QString& a, const QString& b);

// Whether `name` is in CollectionNames, found as the order finds it.
bool IsListed(const MainState& m, const QString& name);

// Newest first: reads the arrivals of the accepted sets `names` into setArrivals, before they
// are placed into the list. Nothing by name.
void NoteArrivals(MainState& m, const QStringList& names);

// Puts CollectionNames, which holds its sets by name, into the collection's order: newest
// first reads every set's arrival (the only time the sets' folders are looked at for the
// order); by name keeps the list and forgets the arrivals.
void OrderCollectionFromNames(MainState& m);

}  // namespace vx
