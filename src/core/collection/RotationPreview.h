#pragma once

#include "base/MainState.h"

namespace vx {

// A right press on the collection grid's cell `cell`. While a preview runs (in any cell) the
// press only stops it, restoring that cell's first frame. Otherwise it reads the band of the
// ship under the pointer from its set's sheet into picAni, paints the band's first frame into
// `cell` and starts Timer1; the press returns at once and the timer's ticks play the rotation.
void PreviewPress(MainState& m, int cell);

// One tick of Timer1: moves on to the next of the band's 40 frames (after n ticks the cell
// shows frame n mod 40) and paints it into the preview's cell.
void PreviewTick(MainState& m);

}  // namespace vx
