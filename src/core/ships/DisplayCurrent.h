#pragma once

#include "base/FileStamp.h"
#include "base/FileSystem.h"
#include "base/MainState.h"

#include <optional>

namespace vx {

// The game's sheet that is shown, in the game folder `continuumDir`: "graphics\ships.bmp"
// where there is one, else "graphics\ships.bm2"; empty when neither exists.
QString GameSheetPath(const FileSystem& fs, const QString& continuumDir);

// Loads the game's ship sheet into picCurrent and shows frame 0 of each ship in the eight
// current thumbnails; returns true then. A game folder or sheet that is missing, a sheet of the
// wrong size or one that cannot be read is told in one message (what is wrong, and that the
// player chooses the game folder again), and the game's set is then not known: CurrentValid
// false, picCurrent empty, the thumbnails black, Save disabled; returns false. `early`, when
// given, is the sheet read ahead at the program's start; it is shown when it is from the file
// that would be read and that file still has the stamp it had then, else the file is read as it
// is now.
bool DisplayCurrent(MainState& m, std::optional<StampedPicture> early = std::nullopt);

// Drops the mix and shows the game's ships again: every slot back to the game's ship
// (ResetSlots), the thumbnails from the game's sheet when it is valid, black otherwise.
void ShowGameShipsAgain(MainState& m);

}  // namespace vx
