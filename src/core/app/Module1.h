#pragma once

#include "base/AppState.h"
#include "base/Pictures.h"

#include <QByteArray>

#include <memory>

namespace vx {

// The settings file "zVantorix.ini" beside the program: one line, the game directory,
// then carriage return and line feed.
QString SettingsPath(const AppState& app);

// Makes sure the settings file exists and reads ContinuumDir from it.
void Checkini(AppState& app);
// Creates the settings file holding ContinuumDir.
void CreateINI(AppState& app);
// Reads the settings file's first line into ContinuumDir.
void GetiniData(AppState& app);
// Rewrites the settings file with ContinuumDir.
void WriteNewini(AppState& app);

// The game directory a settings file holds: its first line, up to the first carriage return
// or line feed.
QString GameDirFromSettings(const QByteArray& bytes);

// The game's sheet, read ahead from the start of the program: the sheet DisplayCurrent would
// show for the game directory that the settings file in `programDir` names. Null when
// `programDir` is not known (empty).
std::unique_ptr<PictureReadAhead> StartEarlySheet(const QString& programDir);

}  // namespace vx
