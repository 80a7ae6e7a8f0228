#pragma once

// All or nothing across several files, even when the program is killed: the record of a
// commit in progress (zVantorix.journal in the program's folder) and its repair.
//
// A journaled commit stages every new file completely (beside its target, or, where the
// target must be overwritten in place, as a copy in the program's folder), flushes them all to
// disk once all are written, and syncs their folders; then it writes the record through the
// atomic writer: every target, its staged file,
// the size and hash of the new bytes, the size and hash of the target's present bytes and the
// backup copy that holds them, if any. Then the targets are replaced one after another (the
// removals last), each folder is synced once, and the record is removed.
//
// The repair, when a record is found, decides from what is on disk:
// - Forward, when every target either holds its new bytes already or its staged file is still
//   there, regular and complete (the size and hash it was recorded with); a target to remove
//   must be gone or still hold the bytes it was recorded with. The missing steps are done
//   again: renames, writes in place from the copy, removals.
// - Otherwise back, when every target either holds its recorded present bytes, or held nothing
//   (the new file is removed), or has a backup copy of exactly those bytes (written back).
//   Backup entries (copies of game files and the manifest) are kept as far as they got: each
//   holds bytes the game has again once the save is undone.
// - Otherwise nothing is touched: the player is told and the record is set aside
//   (zVantorix.journal.damaged), as it is when the record itself cannot be read.
// At start-up forward comes first, since the staged files of a killed save are all complete;
// a commit that fails while the program runs is undone first where it can be, so that its
// message leaves the game as it was. Every step looks before it acts, so a repair that is
// itself interrupted is simply done again. The repair touches only the files the record names,
// never through a link, and only ship files, the backup's files and its own staged files.

#include "base/AtomicWriter.h"
#include "base/MainState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace vx {

// The record's path in the program's folder.
QString SaveJournalPath(const AppState& app);

// One commit of several files, all or nothing. Stage everything, then run(); destroyed
// without run() (a failure while staging), it removes every staged file and the folders it
// made, so nothing is left.
class JournaledCommit {
public:
    // `what` names the commit in the player's messages ("save", "restore").
    JournaledCommit(AppState& app, QString what, const WriteStep* step);
    ~JournaledCommit();
    JournaledCommit(const JournaledCommit&) = delete;
    JournaledCommit& operator=(const JournaledCommit&) = delete;

    enum class OnUndo { Restore, Keep };
    // Stages `bytes` for `target`. `oldCopy` names a file of the backup that holds the target's
    // present bytes, if there is one (it is checked when needed, by hash). An entry to Keep
    // stays as far as it got when the commit is undone.
    void stage(const QString& target, const QByteArray& bytes, OnUndo onUndo = OnUndo::Restore,
               const QString& oldCopy = {});
    // A file to remove once every staged file is in place; a regular file only.
    void remove(const QString& target);
    // Makes a folder and the missing ones above it; those made go again when the commit
    // fails before it starts, or is undone, and they are empty then.
    void makeFolders(const QString& folder);

    // Writes the record, replaces every target, removes the record. A failure while replacing
    // is repaired at once (undone where it can be, else completed) before it is raised; what
    // cannot be repaired stays recorded for the next start or save.
    void run();

private:
    struct Planned;
    // Lets go of every staged file, which the record names now, for the repair.
    void handOver() noexcept;
    AppState& app_;
    QString what_;
    const WriteStep* step_;
    std::vector<Planned> files_;
    QStringList madeFolders_;
    bool ran_ = false;
};

// Repairs a commit the record says is unfinished (above); nothing when there is no record.
// Runs at start-up before anything else writes, and before every Save, Save As and Restore,
// before any leftover temporary files are cleared (the staged files it needs are such files).
// A repair that went through says so on the status line; one that cannot decide is told in a
// message box. A write that fails while repairing is raised (a WriteError); the record stays.
// `step` is the writers' test seam.
void RepairUnfinishedSave(MainState& m, const WriteStep* step = nullptr);

}  // namespace vx
