#pragma once

#include "base/AppState.h"

#include <QByteArray>

namespace vx {

// The settings file "zVantorix.ini" beside the program: one line, the game directory,
// then carriage return and line feed.
QString SettingsPath(const AppState& app);
// The same for the program in the folder `programDir`.
QString SettingsPath(const QString& programDir);
// The settings file's bytes as GetiniData reads them (enough for its first line), for the
// program in `programDir`; fails as ReadRegularFile does.
QByteArray ReadSettings(const QString& programDir);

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

}  // namespace vx
