#pragma once

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

#include <memory>
#include <optional>

class QApplication;

namespace vx {

// The whole scale factor the program draws at on a desktop of `desktopFactor`: the nearest
// whole factor, except that a factor rounded up is used only where a window of
// `windowSize` (logical pixels) then fits the screen's available area
// (`availableDevicePixels`); otherwise the factor below it. Never below 1. A whole factor
// makes every picture pixel a square block of equal device pixels and keeps one-pixel lines
// one block wide on every side.
int WholeScaleFactor(qreal desktopFactor, QSize availableDevicePixels, QSize windowSize);

// Before the first application object is made: lets the toolkit use the desktop's own factor
// unrounded, so that the screen can be looked at once the application object exists.
void LetDesktopFactorThrough();

// How the toolkit must scale for the program to draw at a whole factor.
struct WholeScaling {
    Qt::HighDpiScaleFactorRoundingPolicy rounding;
    QByteArray scaleFactor;  // for QT_SCALE_FACTOR
    // Sets both; only while no application object exists.
    void apply() const;
};

// With the application object made after LetDesktopFactorThrough: looks at the primary screen
// and gives nothing when the program is already drawn at WholeScaleFactor of the desktop's
// factor, which is so on every desktop with a whole factor. Otherwise it gives the scaling an
// application object made after this one is destroyed needs to draw at the whole factor. The
// player's own QT_SCALE_FACTOR counts as part of the desktop's factor.
std::optional<WholeScaling> ScalingForWholeFactor(QSize windowSize);

// The application object, drawing at the whole scale factor for a main window of `windowSize`
// (logical pixels, its frame included). It is made with the desktop's own factor and kept
// where that factor is whole, so that such a desktop connects to the display once; elsewhere
// it is made again with the toolkit's scaling set for the whole factor (ScalingForWholeFactor).
// `argc` and `argv` are main's: the toolkit keeps using them.
std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv, QSize windowSize);

}  // namespace vx
