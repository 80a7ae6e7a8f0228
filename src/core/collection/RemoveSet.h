#pragma once

#include "base/MainState.h"

#include <QString>

#include <array>
#include <functional>

namespace vx {

// Asked before a pending mix is lost, with the question to put to the player; true when the
// caller may go on (the mix saved or discarded), false when the player stays.
using MayDropMix = std::function<bool(const QString& question)>;

// The name of the set each slot takes its ship from (empty for the game's own ship): slots
// hold the set's place in CollectionNames, which changes with the list.
using SlotSources = std::array<QString, kSlotCount>;
SlotSources SourcesOf(const MainState& m);
// After the list changed: every slot back on the set it took its ship from. A set that is no
// longer listed takes the mix with it.
void KeepSlotsOnTheirSets(MainState& m, const SlotSources& sources);

// The remove button of grid row `row`: after a Yes/No question deletes the set's folder with
// everything in it and rebuilds the view from a fresh scan. A pending mix that takes no ship
// from the set is kept, each slot still on its own set; one that does is lost with it, so
// `mayDropMix` is asked first and the set stays where the player stays.
// A failure is told with its reason and the program goes on: the set then stays whole (and
// the mix with it) or is gone from the collection.
void RemoveSet(MainState& m, int row, const MayDropMix& mayDropMix);

}  // namespace vx
