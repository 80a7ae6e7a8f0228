#pragma once

#include <QSize>
#include <QtGlobal>

namespace vx {

// The whole scale factor the program draws at on a desktop of `desktopFactor`: the nearest
// whole factor, except that a factor rounded up is used only where a window of
// `windowSize` (logical pixels) then fits the screen's available area
// (`availableDevicePixels`); otherwise the factor below it. Never below 1. A whole factor
// makes every picture pixel a square block of equal device pixels and keeps one-pixel lines
// one block wide on every side.
int WholeScaleFactor(qreal desktopFactor, QSize availableDevicePixels, QSize windowSize);

// Before the application object is made: looks at the primary screen once, with the
// desktop's own factor, and sets the toolkit's scaling so that the program is drawn at
// WholeScaleFactor of it. The player's own QT_SCALE_FACTOR counts as part of the desktop's
// factor.
void UseWholeScaleFactor(int& argc, char** argv, QSize windowSize);

}  // namespace vx
