#pragma once

// The sizes of the main window's grids and the unit of every window's layout, in one place
// for the core and the views.

#include "base/ShipTables.h"

namespace vx {

inline constexpr int kSlotCount = kShipCount;                // current ships, one per type
inline constexpr int kGridRows = 8;                          // collection rows, one set each
inline constexpr int kGridColumns = kShipCount;              // one cell per ship type
inline constexpr int kGridCells = kGridRows * kGridColumns;  // 64

// Window layouts are given in twips; at 100 % a pixel is 15 twips.
inline constexpr int kTwipsPerPixel = 15;

}  // namespace vx
