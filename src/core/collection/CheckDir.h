#pragma once

#include "base/MainState.h"

namespace vx {

// Decides whether a folder of the collection is a usable ship set: a sheet of the right
// size and eight rolls of the right size, writing a flat roll for every missing one. Each
// problem is told in its own message. A picture that cannot be read refuses the set (with
// the set's name in the message) instead of ending the program.
bool CheckDir(MainState& m, const QString& stDirName);

// Writes the flat roll of one ship into a set folder. Reports a failure (naming the set)
// and gives false.
bool GenerateRoll(MainState& m, int ship, const QString& setName);

}  // namespace vx
