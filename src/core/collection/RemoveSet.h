#pragma once

#include "base/MainState.h"

namespace vx {

// The remove button of grid row `row`: after a Yes/No question deletes the set's folder with
// everything in it, drops the mix in progress and rebuilds the view from a fresh scan.
// Any failure ends the program with its message.
void RemoveSet(MainState& m, int row);

}  // namespace vx
