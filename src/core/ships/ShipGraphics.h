#pragma once

#include "base/AppState.h"
#include "base/Pictures.h"
#include "base/ShipTables.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>

namespace vx {

inline bool IsShipSheetSize(int width, int height) {
    return width == kSheetWidth && height == kSheetHeight;
}
inline bool IsRollSheetSize(int width, int height) {
    return width == kRollWidth && height == kRollHeight;
}

// The longest file a sheet and a roll can be (MaxBitmapFileBytes of their sizes): about 1.6 and
// 2.0 MB. A longer file under their names is no picture the program can use.
inline constexpr std::uint64_t kMaxSheetFileBytes = MaxBitmapFileBytes(kSheetWidth, kSheetHeight);
inline constexpr std::uint64_t kMaxRollFileBytes = MaxBitmapFileBytes(kRollWidth, kRollHeight);

// Top-left pixel of frame f of ship s in a sheet.
inline QPoint FrameOrigin(int ship, int frame) {
    return {kFrameSize * (frame % kFramesPerRow),
            kBandHeight * ship + kFrameSize * (frame / kFramesPerRow)};
}
inline QRect FrameRect(int ship, int frame) {
    return {FrameOrigin(ship, frame), QSize(kFrameSize, kFrameSize)};
}
inline QRect BandRect(int ship) {
    return {0, kBandHeight * ship, kSheetWidth, kBandHeight};
}

// Frame 0 of ship s: its thumbnail.
QImage Thumbnail(const QImage& sheet, int ship);

// A flat roll: the ship's band ten times, stacked.
QImage FlatRoll(const QImage& sheet, int ship);

// Base paths (without extension) of the pictures.
QString GameSheetBase(const AppState& app);
QString GameRollBase(const AppState& app, int ship);
QString SetFolder(const AppState& app, const QString& setName);
// The same for the program folder `programDir`.
QString SetFolderIn(const QString& programDir, const QString& setName);
// The folder of the sets of the program in `programDir`, as SetFolderIn spells it.
QString SetsFolderIn(const QString& programDir);
QString SetSheetBase(const AppState& app, const QString& setName);
QString SetRollBase(const AppState& app, const QString& setName, int ship);

// The full name of base + ".bm2" if that file exists, else base + ".bmp" if that exists;
// otherwise reports "File Not Found ..." and gives an empty name.
QString BMPorBM2Full(const AppState& app, const QString& base);

// The files of the game a save writes for `base`: each of base + ".bm2" and base + ".bmp" that
// exists, as spelled on disk, so that whichever the game and the window read shows what was
// saved; a new base + ".bm2" where neither exists.
QStringList GameFilesToWrite(const AppState& app, const QString& base);

// The ship sheet of a collection set, loaded from whichever of ".bm2" and ".bmp" it has.
QImage LoadSetSheet(const AppState& app, const QString& setName);

// The same sheet with only frame 0 of each ship decoded (part k is ship k's), for drawing the
// set's thumbnails without the rest of its pixels.
BitmapParts LoadSetThumbnails(const AppState& app, const QString& setName);

}  // namespace vx
