#pragma once

#include "base/FileSystem.h"
#include "base/MainState.h"
#include "base/Pictures.h"

namespace vx {

// The game's sheet that is shown, in the game folder `continuumDir`: "graphics\ships.bmp"
// where there is one, else "graphics\ships.bm2"; empty when neither exists.
QString GameSheetPath(const FileSystem& fs, const QString& continuumDir);

// Loads the game's ship sheet into picCurrent and shows frame 0 of each ship in the eight
// current thumbnails. A sheet of the wrong size, or one that cannot be read, ends the
// program with a message that tells the player how to recover. `early`, when given, is the
// sheet read ahead at the start; it is taken when it is from the same file and no message
// has been shown since the start (the player may have changed the file meanwhile).
void DisplayCurrent(MainState& m, PictureReadAhead* early = nullptr);

// Drops the mix and shows the game's ships again: every slot back to the game's ship
// (ResetSlots), the thumbnails from the game's sheet when it is valid, black otherwise.
void ShowGameShipsAgain(MainState& m);

}  // namespace vx
