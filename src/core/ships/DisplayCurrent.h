#pragma once

#include "base/MainState.h"

namespace vx {

// Loads the game's ship sheet into picCurrent and shows frame 0 of each ship in the eight
// current thumbnails. A sheet of the wrong size, or one that cannot be read, ends the
// program with a message that tells the player how to recover.
void DisplayCurrent(MainState& m);

}  // namespace vx
