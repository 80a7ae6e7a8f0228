#pragma once

// The entries the program makes only for a while (the writer's temporary files, the hidden
// folders sets are put together or removed in, the lock of a run), their one name pattern, and
// the removal of those a run that ended without tidying up (killed, crashed, power cut) left.
//
// Every such entry is named ".vantorix-<run>-<kind>-<n>" (the writer's files end ".tmp"); a
// run's lock is ".vantorix-<run>-run.lock" in the program folder. <run> is 16 lower-case hex
// digits drawn at random for each process, so that names never repeat across runs whatever
// process numbers the system hands out again. The leading dot keeps them out of every
// listing the program shows.

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace vx {

struct AppState;

enum class TransientKind {
    Temporary,    // a file the atomic writer stages beside its target ("write", ends ".tmp")
    AddStage,     // a set being put together by an add ("add")
    SaveAsStage,  // a set being put together by Save As ("saveas")
    Removal,      // a set being removed ("remove")
    RunLock,      // the lock a run holds in the program folder ("run.lock")
};

// The name every transient entry starts with.
inline const QString kTransientPrefix = QStringLiteral(".vantorix-");

// This process's run token, 16 hex digits. A forked child draws its own.
QString ThisRun();

// The name of a transient entry of `run`; `number` is unused for a run lock.
QString TransientEntryName(const QString& run, TransientKind kind, std::uint64_t number = 0);
// A new name of this run, never given before in this process.
QString NewTransientName(TransientKind kind);

// What a transient name says; nothing for any other name, however like one it looks.
struct TransientName {
    QString run;
    TransientKind kind;
};
std::optional<TransientName> ParseTransientName(QStringView name);
inline bool IsTransientName(QStringView name) {
    return ParseTransientName(name).has_value();
}

// The lock by which other runs know this one is live: the file ".vantorix-<run>-run.lock" in
// the program folder, held with an exclusive lock (flock on Linux, a byte lock on Windows)
// while this object lives; the system lets go of it when the process ends, however it ends.
// Released, the file goes. Holding the lock twice in one process for the same folder shares
// one lock. Without a writable program folder there is no lock, and nothing fails.
class RunLock {
public:
    explicit RunLock(const QString& programFolder);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

private:
    QString folder_;
};

// The lock of one lock file, taken as a run takes it: the file is opened (made when missing)
// and locked exclusively without waiting. A handle, or -1 when the file cannot be opened or
// another holds the lock. Let go with LetGoLockFile; the file stays. (RunLock holds its lock
// this way; a test's stand-in for another run does too.)
int HoldLockFile(const QString& path);
void LetGoLockFile(int handle);

// Removes the transient entries of `folder` (only its own entries, none below them) that no
// live run owns: an entry's run is live while its lock in `programFolder` is held, and this
// run always is. An entry whose run has no lock there (a run of another installation writing
// the same game folder, or one whose lock went first) is removed only when it was last
// changed before this run took its lock. Folders go with all they hold; a link is removed as
// a link, never followed, and nothing else is ever touched. Best effort: whatever cannot be
// removed stays for the next time.
void RemoveLeftoversIn(const QString& folder, const QString& programFolder);

// RemoveLeftoversIn, whose one listing of `folder` also looks for the entry named `name`
// without regard to letter case (FileSystem.h's EntryMatch): its name on disk, or empty when
// there is none. A command that stages a new entry in a folder of thousands (a set in the
// collection) so lists it once for both.
QString RemoveLeftoversFinding(const QString& folder, const QString& programFolder,
                               const QString& name);

// RemoveLeftoversIn for every folder the program writes: the game's graphics folder (when a
// game folder is set), each folder of Backups, Shipsets, and the program folder last (where
// the locks of ended runs go once their entries elsewhere have gone). At start-up, after the
// repair of an interrupted save, which may need the files a killed save staged.
void RemoveLeftovers(const AppState& app);

}  // namespace vx
