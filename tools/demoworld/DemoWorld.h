#pragma once

#include <QImage>
#include <QString>

namespace vx::demo {

// The demo world: ship sets drawn with QPainter, for a newcomer's first run, for tests and
// for benchmarks. Every ship type has its own silhouette and every set its own colours, on
// black; frame f of a band shows the ship turned clockwise by 9·f degrees from pointing up.

// The set number of the stand-in game's own ships; collection sets are numbered from 0.
// The game's colours differ from those of every collection set.
inline constexpr int kGameSet = -1;

// The folder name of collection set n: twelve names, in alphabetical order, then numbered
// names ("Set013", ...) that sort after them.
QString SetName(int setNumber);

// The 360 x 1152 ship sheet of set n (or kGameSet); the same pixels on every call.
QImage DrawSheet(int setNumber);

// A 360 x 1440 roll picture for one ship of a sheet: its band ten times, each copy a
// little darker than the one above.
QImage DrawRoll(const QImage& sheet, int ship);

// Draws setCount complete sets (ships.bm2 and the eight rolls as .bm2) into
// programDir/Shipsets/<SetName(n)>/ for n = 0 .. setCount-1, and a stand-in game folder
// gameDir (continuum.exe placeholder, graphics/ships.bm2, graphics/<roll>.bm2). Existing
// files are overwritten, whatever the letter case of their names; nothing is deleted.
bool MakeDemoWorld(const QString& programDir, const QString& gameDir, int setCount = 12);

// What MakeFirstRunWorld did.
enum class FirstRun { Made, AlreadySetUp, Failed };

// A newcomer's first run: only into a program folder that has neither a settings file
// (zVantorix.ini) nor a Shipsets folder, in any letter case, it draws setCount sets and the
// stand-in game as MakeDemoWorld does, and then writes the settings file naming gameDir.
// It never writes over a file that is there already (a game folder left from an earlier
// demo keeps its files). A program folder that is set up is left as it is.
FirstRun MakeFirstRunWorld(const QString& programDir, const QString& gameDir, int setCount = 12);

// For benchmarks: setCount complete set folders in programDir/Shipsets whose files are hard
// links to a few real sheets and rolls written once, so that the disk holds little.
bool MakeScanCollection(const QString& programDir, int setCount);

}  // namespace vx::demo
