#include "ships/ShipGraphics.h"

#include "app/Error.h"
#include "app/Pictures.h"
#include "app/Shell.h"

#include <QPainter>

namespace vx {

void CopyRect(const QImage& source, const QRect& from, QImage& target, QPoint to) {
    if (source.isNull() || target.isNull()) Raise(err::InvalidPicture);
    QRect src = from.intersected(source.rect());
    QPoint dst = to + (src.topLeft() - from.topLeft());
    // Clip against the target as well, moving the source rectangle along.
    const QRect dstRect = QRect(dst, src.size()).intersected(target.rect());
    if (dstRect.isEmpty()) return;
    src = QRect(src.topLeft() + (dstRect.topLeft() - dst), dstRect.size());
    dst = dstRect.topLeft();
    if (source.format() == target.format() && source.depth() == 32) {
        for (int y = 0; y < src.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(src.top() + y)) + src.left();
            auto* out = reinterpret_cast<QRgb*>(target.scanLine(dst.y() + y)) + dst.x();
            std::copy(in, in + src.width(), out);
        }
        return;
    }
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(dst, source, src);
}

QImage Thumbnail(const QImage& sheet, int ship) {
    QImage thumb = BlackImage(kFrameSize, kFrameSize);
    CopyRect(sheet, FrameRect(ship, 0), thumb, {0, 0});
    return thumb;
}

QImage FlatRoll(const QImage& sheet, int ship) {
    QImage roll = BlackImage(kRollWidth, kRollHeight);
    for (int i = 0; i < kRollHeight / kBandHeight; ++i) CopyRect(sheet, BandRect(ship), roll, {0, kBandHeight * i});
    return roll;
}

QString GameSheetBase(const AppState& app) { return JoinPath(app.ContinuumDir, QStringLiteral("graphics/ships")); }

QString GameRollBase(const AppState& app, int ship) {
    return JoinPath(app.ContinuumDir, QStringLiteral("graphics/") + app.RollNames[static_cast<size_t>(ship)]);
}

QString SetFolder(const AppState& app, const QString& setName) {
    return app.programPath(QStringLiteral("Shipsets/") + setName);
}

QString SetSheetBase(const AppState& app, const QString& setName) {
    return JoinPath(SetFolder(app, setName), QStringLiteral("ships"));
}

QString SetRollBase(const AppState& app, const QString& setName, int ship) {
    return JoinPath(SetFolder(app, setName), app.RollNames[static_cast<size_t>(ship)]);
}

QString BMPorBM2Full(const AppState& app, const QString& base) {
    const FileSystem& fs = app.fs();
    const QString bm2 = base + QStringLiteral(".bm2");
    if (fs.FileExists(bm2)) return bm2;
    const QString bmp = base + QStringLiteral(".bmp");
    if (fs.FileExists(bmp)) return bmp;
    app.shell.msgBox(QStringLiteral("File Not Found ") + DisplayPath(base) +
                     QStringLiteral(".bm2/.bmp [BMPorBM2Full]"));
    return {};
}

}  // namespace vx
