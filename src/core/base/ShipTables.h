#pragma once

// Plain data about the game's ship pictures that every part of the program reads: it
// includes nothing of the program's own, so any floor may use it.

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
    QStringLiteral("Warbird"),   QStringLiteral("Javelin"), QStringLiteral("Spider"),
    QStringLiteral("Leviathan"), QStringLiteral("Terrier"), QStringLiteral("Weasel"),
    QStringLiteral("Lancaster"), QStringLiteral("Shark")};

// Ship names of the collection's description line ("Weasal" as the game's players know it).
inline const std::array<QString, 8> ShipDescriptions = {
    QStringLiteral("Warbird"),   QStringLiteral("Javelin"), QStringLiteral("Spider"),
    QStringLiteral("Leviathan"), QStringLiteral("Terrier"), QStringLiteral("Weasal"),
    QStringLiteral("Lancaster"), QStringLiteral("Shark")};

// Base names of the roll pictures; the Lancaster's is "nwroll".
inline const std::array<QString, 8> kRollNames = {
    QStringLiteral("wbroll"), QStringLiteral("jvroll"), QStringLiteral("sproll"),
    QStringLiteral("lvroll"), QStringLiteral("teroll"), QStringLiteral("weroll"),
    QStringLiteral("nwroll"), QStringLiteral("shroll")};

}  // namespace vx
