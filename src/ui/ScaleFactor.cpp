#include "ui/ScaleFactor.h"

#include <QApplication>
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

void LetDesktopFactorThrough() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

void WholeScaling::apply() const {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(rounding);
    qputenv("QT_SCALE_FACTOR", scaleFactor);
}

std::optional<WholeScaling> ScalingForWholeFactor(QSize windowSize) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    const qreal desktop = screen->devicePixelRatio();
    const QSize available = (QSizeF(screen->availableGeometry().size()) * desktop).toSize();
    const int whole = WholeScaleFactor(desktop, available, windowSize);

    // The desktop's factor is the screen's own (which the rounding policy rounds) times the
    // player's QT_SCALE_FACTOR. Where both are whole the toolkit already draws at the whole
    // factor, exactly as the settings below would make it.
    bool parsed = false;
    const qreal player = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&parsed);
    const qreal screenFactor = desktop / (parsed && player > 0 ? player : 1.0);
    const auto isWhole = [](qreal f) { return std::abs(f - std::round(f)) < 1e-9; };
    if (std::abs(desktop - whole) < 1e-9 && isWhole(screenFactor)) return std::nullopt;

    // Otherwise the screen's factor is rounded towards the whole factor, and the rest made up
    // by QT_SCALE_FACTOR, which is then exactly 1 on a desktop scaled by its screen alone.
    const bool up = whole > screenFactor;
    const int screenWhole = std::max(
        1, static_cast<int>(up ? std::ceil(screenFactor - 1e-6) : std::floor(screenFactor + 1e-6)));
    return WholeScaling{up ? Qt::HighDpiScaleFactorRoundingPolicy::Ceil
                           : Qt::HighDpiScaleFactorRoundingPolicy::Floor,
                        QByteArray::number(static_cast<double>(whole) / screenWhole)};
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv, QSize windowSize) {
    // The arguments as given, for a second application object: the first takes the toolkit's
    // own options out of them. Kept for the program's life, since the toolkit keeps them.
    static std::vector<char*> given;
    given.assign(argv, argv + argc + 1);
    const int givenArgc = argc;
    LetDesktopFactorThrough();
    auto app = std::make_unique<QApplication>(argc, argv);
    if (const std::optional<WholeScaling> scaling = ScalingForWholeFactor(windowSize)) {
        app.reset();
        scaling->apply();
        argc = givenArgc;
        app = std::make_unique<QApplication>(argc, given.data());
    }
    return app;
}

}  // namespace vx
