#pragma once

#include "base/MainState.h"

namespace vx {

// A right press on cell c. While a preview runs (in any cell) the press only stops it,
// restoring that cell's first frame. Otherwise it reads the sheet of the set under the
// pointer, puts the ship's band into picAni, paints its first frame into cell c and starts
// Timer1; the press returns at once and the timer's ticks play the rotation.
void PreviewPress(MainState& m, int c);

// One tick of Timer1: moves on to the next of the band's 40 frames (after n ticks the cell
// shows frame n mod 40) and paints it into the preview's cell.
void PreviewTick(MainState& m);

}  // namespace vx
