#pragma once

#include "base/AtomicWriter.h"
#include "base/MainState.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vx {

// The backup of the game's own ships: Backups/<name>/ in the program's folder, one per game
// folder. <name> is the game folder's last name followed by a short hash of its full path,
// so two game folders never share a backup. Before a save replaces a file of the game for the
// first time, the file goes into the backup as it is on disk; a manifest there records every
// name the saves have written and whether the game had that file before. The backup is never
// overwritten: it always holds the game's ships as they were before the first save.
QString BackupFolder(const AppState& app);

// Whether the current game folder has a backup.
bool HasBackup(const AppState& app);

// Whether `name` is one the saves write into a game's graphics folder (the sheet or a roll,
// ".bm2" or ".bmp", any case); nothing else is ever restored or removed.
bool IsGameShipFile(const QString& name);

// Stages into `commit` the backup of the files a save is about to write (full paths as the
// save spells them): copies of those the backup does not know yet and that exist, and the
// manifest extended with every name it does not know yet, all kept should the save be undone.
// Stage these before the save's own files. Returns, for each target, the backup's copy of it
// where the backup has one (empty where it has none).
class JournaledCommit;
QStringList StageBackup(AppState& app, const QStringList& targets, JournaledCommit& commit);

// File, Restore Game Ships: after a Yes, writes the backup back into the game folder (all
// files staged first, then put in place), removes the files the saves created where the game
// had none, shows the game's ships again and says so on the status line. The backup holds the
// files under the names the saves wrote, ".bm2" or ".bmp". Failures show "Error Restoring Game
// Ships. mnuRestore_Click :" and the number, with the reason on a line below; the program goes on.
void RestoreGameShips(MainState& m, const WriteStep* step = nullptr);

// The menu item is available exactly when the current game folder has a backup.
void UpdateRestoreMenu(MainState& m);

}  // namespace vx
