#pragma once

#include "base/MainState.h"

namespace vx {

// The remove button of grid row `row`: after a Yes/No question deletes the set's folder with
// everything in it, drops the mix in progress and rebuilds the view from a fresh scan.
// A failure is told with its reason and the program goes on: the set then stays whole (and
// the mix with it) or is gone from the collection.
void RemoveSet(MainState& m, int row);

}  // namespace vx
