#pragma once

#include "base/AppState.h"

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

}  // namespace vx
