#include "ui/ScaleFactor.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vx {

int WholeScaleFactor(qreal desktopFactor, QSize availableDevicePixels, QSize windowSize) {
    const int below = std::max(1, static_cast<int>(std::floor(desktopFactor + 1e-6)));
    const int nearest = std::max(1, static_cast<int>(std::lround(desktopFactor)));
    if (nearest <= below) return below;
    const QSize needed = windowSize * nearest;
    const bool fits = needed.width() <= availableDevicePixels.width() &&
                      needed.height() <= availableDevicePixels.height();
    return fits ? nearest : below;
}

void UseWholeScaleFactor(int& argc, char** argv, QSize windowSize) {
    // The desktop's factor as it is, unrounded.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    qreal desktop = 1.0;
    QSize available;
    {
        // The probe gets a copy of the arguments: it takes out the toolkit's own options,
        // which the real application object must still see.
        int probeArgc = argc;
        std::vector<char*> probeArgv(argv, argv + argc + 1);
        const QGuiApplication probe(probeArgc, probeArgv.data());
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        desktop = screen->devicePixelRatio();
        available = (QSizeF(screen->availableGeometry().size()) * desktop).toSize();
    }
    const int whole = WholeScaleFactor(desktop, available, windowSize);

    // The desktop's factor is the screen's own (which the rounding policy rounds) times the
    // player's QT_SCALE_FACTOR. The screen's is rounded towards the whole factor, and the
    // rest made up by QT_SCALE_FACTOR, which is then exactly 1 on a desktop scaled by its
    // screen alone.
    bool parsed = false;
    const qreal player = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&parsed);
    const qreal screenFactor = desktop / (parsed && player > 0 ? player : 1.0);
    const bool up = whole > screenFactor;
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        up ? Qt::HighDpiScaleFactorRoundingPolicy::Ceil
           : Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    const int screenWhole = std::max(
        1, static_cast<int>(up ? std::ceil(screenFactor - 1e-6) : std::floor(screenFactor + 1e-6)));
    qputenv("QT_SCALE_FACTOR", QByteArray::number(static_cast<double>(whole) / screenWhole));
}

}  // namespace vx
