#pragma once

#include "app/AppState.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

namespace vx {

// Geometry of the game's ship pictures. A sheet stacks eight 360 x 144 bands in ship
// order; a band holds 40 frames of 36 x 36 in 4 rows of 10; a roll is 360 x 1440.
inline constexpr int kShipCount = 8;
inline constexpr int kFrameSize = 36;
inline constexpr int kFrameCount = 40;
inline constexpr int kFramesPerRow = 10;
inline constexpr int kSheetWidth = 360;
inline constexpr int kSheetHeight = 1152;
inline constexpr int kBandHeight = 144;
inline constexpr int kRollWidth = 360;
inline constexpr int kRollHeight = 1440;

// Labels beside the current slots, in ship order.
inline const std::array<QString, 8> kShipLabels = {
    QStringLiteral("Warbird"), QStringLiteral("Javelin"),  QStringLiteral("Spider"),
    QStringLiteral("Leviathan"), QStringLiteral("Terrier"), QStringLiteral("Weasel"),
    QStringLiteral("Lancaster"), QStringLiteral("Shark")};

// Ship names of the collection's description line ("Weasal" as the game's players know it).
inline const std::array<QString, 8> ShipDescriptions = {
    QStringLiteral("Warbird"), QStringLiteral("Javelin"),  QStringLiteral("Spider"),
    QStringLiteral("Leviathan"), QStringLiteral("Terrier"), QStringLiteral("Weasal"),
    QStringLiteral("Lancaster"), QStringLiteral("Shark")};

// Base names of the roll pictures; the Lancaster's is "nwroll".
inline const std::array<QString, 8> kRollNames = {
    QStringLiteral("wbroll"), QStringLiteral("jvroll"), QStringLiteral("sproll"),
    QStringLiteral("lvroll"), QStringLiteral("teroll"), QStringLiteral("weroll"),
    QStringLiteral("nwroll"), QStringLiteral("shroll")};

inline bool IsShipSheetSize(int width, int height) {
    return width == kSheetWidth && height == kSheetHeight;
}
inline bool IsRollSheetSize(int width, int height) {
    return width == kRollWidth && height == kRollHeight;
}

// Top-left pixel of frame f of ship s in a sheet.
inline QPoint FrameOrigin(int ship, int frame) {
    return {kFrameSize * (frame % kFramesPerRow), kBandHeight * ship + kFrameSize * (frame / kFramesPerRow)};
}
inline QRect FrameRect(int ship, int frame) {
    return {FrameOrigin(ship, frame), QSize(kFrameSize, kFrameSize)};
}
inline QRect BandRect(int ship) { return {0, kBandHeight * ship, kSheetWidth, kBandHeight}; }

// Copies a rectangle of one picture to a position of another, unscaled, clipping whatever
// falls outside the target. A missing (null) source fails with 481 (invalid picture).
void CopyRect(const QImage& source, const QRect& from, QImage& target, QPoint to);

// Frame 0 of ship s: its thumbnail.
QImage Thumbnail(const QImage& sheet, int ship);

// A flat roll: the ship's band ten times, stacked.
QImage FlatRoll(const QImage& sheet, int ship);

// Base paths (without extension) of the pictures.
QString GameSheetBase(const AppState& app);
QString GameRollBase(const AppState& app, int ship);
QString SetFolder(const AppState& app, const QString& setName);
QString SetSheetBase(const AppState& app, const QString& setName);
QString SetRollBase(const AppState& app, const QString& setName, int ship);

// The full name of base + ".bm2" if that file exists, else base + ".bmp" if that exists;
// otherwise reports "File Not Found ..." and gives an empty name.
QString BMPorBM2Full(const AppState& app, const QString& base);

}  // namespace vx
