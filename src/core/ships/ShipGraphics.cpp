/*
 * Cuts thumbnails and rolls out of a ship sheet and works out where the pictures of the game and
 * of the sets lie. Paths are built without extension; the functions further down then settle on
 * ".bm2" or ".bmp" by what exists on disk.
 */
#include "ships/ShipGraphics.h"

#include "base/Error.h"
#include "base/Pictures.h"
#include "base/Shell.h"

namespace vx {

QImage Thumbnail(const QImage& sheet, int ship) {
    QImage thumb = BlackImage(kFrameSize, kFrameSize);
    // Frame 0 lies at the left edge of the ship's band: for ship 2 the copy starts at x 0, y 2 *
    // kBandHeight.
    CopyRect(sheet, FrameRect(ship, 0), thumb, {0, 0});
    return thumb;
}

QImage FlatRoll(const QImage& sheet, int ship) {
    QImage roll = BlackImage(kRollWidth, kRollHeight);
    // The same band is copied each time, so every row of the roll shows the same frames; copy 3
    // starts at y 3 * kBandHeight.
    for (int i = 0; i < kRollHeight / kBandHeight; ++i)
        CopyRect(sheet, BandRect(ship), roll, {0, kBandHeight * i});
    return roll;
}

QString GameSheetBase(const AppState& app) {
    return JoinPath(app.ContinuumDir, QStringLiteral("graphics/ships"));
}

// `ship` must be a valid index into RollNames; it is not range-checked.
QString GameRollBase(const AppState& app, int ship) {
    return JoinPath(app.ContinuumDir,
                    QStringLiteral("graphics/") + app.RollNames[static_cast<size_t>(ship)]);
}

QString SetFolderIn(const QString& programDir, const QString& setName) {
    return JoinPath(SetsFolderIn(programDir), setName);
}

QString SetsFolderIn(const QString& programDir) {
    return JoinPath(programDir, QStringLiteral("Shipsets"));
}

QString SetFolder(const AppState& app, const QString& setName) {
    return SetFolderIn(app.programDir, setName);
}

QString SetSheetBase(const AppState& app, const QString& setName) {
    return JoinPath(SetFolder(app, setName), QStringLiteral("ships"));
}

QString SetRollBase(const AppState& app, const QString& setName, int ship) {
    return JoinPath(SetFolder(app, setName), app.RollNames[static_cast<size_t>(ship)]);
}

QStringList GameFilesToWrite(const AppState& app, const QString& base) {
    QStringList files;
    for (const QString& extension : {QStringLiteral(".bm2"), QStringLiteral(".bmp")})
        if (app.fs().FileExists(base + extension))
            files.push_back(FileSystem::Resolve(base + extension));
    // The list is therefore never empty: a save has at least one target.
    if (files.isEmpty()) files.push_back(FileSystem::Resolve(base + QStringLiteral(".bm2")));
    return files;
}

// Prefers ".bm2", whereas GameSheetPath prefers ".bmp"; where both exist the two can pick
// different files.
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

QImage LoadSetSheet(const AppState& app, const QString& setName) {
    return LoadPicture(BMPorBM2Full(app, SetSheetBase(app, setName)));
}

// The order of `frames` decides the order of the parts, so part k belongs to ship k.
BitmapParts LoadSetThumbnails(const AppState& app, const QString& setName) {
    std::array<QRect, kShipCount> frames;
    for (int k = 0; k < kShipCount; ++k) frames[static_cast<size_t>(k)] = FrameRect(k, 0);
    return LoadPictureParts(BMPorBM2Full(app, SetSheetBase(app, setName)), frames);
}

}  // namespace vx
