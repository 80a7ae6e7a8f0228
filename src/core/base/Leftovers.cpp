#include "base/Leftovers.h"

#include "base/AppState.h"
#include "base/Error.h"
#include "base/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/locking.h>
#include <sys/stat.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vx {
namespace {

using Clock = std::chrono::system_clock;

constexpr int kRunDigits = 16;

// The words of the kinds in a name, in the order of TransientKind.
struct KindWord {
    TransientKind kind;
    const char16_t* word;
    const char16_t* ending;
};
constexpr KindWord kKindWords[] = {
    {TransientKind::Temporary, u"write-", u".tmp"},
    {TransientKind::AddStage, u"add-", u""},
    {TransientKind::SaveAsStage, u"saveas-", u""},
    {TransientKind::Removal, u"remove-", u""},
};
const QString kRunLockEnding = QStringLiteral("run.lock");

// A lock this process holds, shared by every RunLock of its folder.
struct HeldLock {
    QString path;
    int fd = -1;
    int holders = 0;
};

// This process's run: its token, the counter of its names, when it last took a lock (start-up)
// and the locks it holds. A forked child is a run of its own: it draws a token, and the
// locks it inherited stay its parent's.
struct Run {
    qint64 pid = -1;
    QString token;
    std::uint64_t names = 0;
    Clock::time_point start;
    std::map<QString, HeldLock> locks;  // by folder
};

std::mutex runMutex;

Run& CurrentRun() {  // runMutex held
    static Run run;
    const qint64 pid = QCoreApplication::applicationPid();
    if (run.pid != pid) {
        run.pid = pid;
        run.token = QString::number(QRandomGenerator::system()->generate64(), 16)
                        .rightJustified(kRunDigits, u'0');
        run.names = 0;
        run.start = Clock::now();
        run.locks.clear();
    }
    return run;
}

bool IsLowerHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

bool IsDecimal(QStringView text) {
    if (text.isEmpty() || text.size() > 20) return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

QString LockPath(const QString& programFolder, const QString& run) {
    return JoinPath(programFolder, TransientEntryName(run, TransientKind::RunLock));
}

// Opens a lock file; -1 when it cannot be, with errno telling why.
int OpenLock(const QString& path, bool create) {
#ifdef _WIN32
    int fd = -1;
    const int flags = _O_RDWR | _O_BINARY | _O_NOINHERIT | (create ? _O_CREAT : 0);
    if (_wsopen_s(&fd, ToFsPath(path).c_str(), flags, _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0)
        return -1;
    return fd;
#else
    return ::open(QFile::encodeName(path).constData(),
                  (create ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  0644);
#endif
}

// Takes the exclusive lock without waiting; false when another holds it.
bool TryLock(int fd) {
#ifdef _WIN32
    return _locking(fd, _LK_NBLCK, 1) == 0;
#else
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
#endif
}

void CloseLock(int fd) {
#ifdef _WIN32
    _close(fd);
#else
    ::close(fd);
#endif
}

void RemoveFile(const QString& path) {
    std::error_code ec;
    fs::remove(ToFsPath(path), ec);
}

// Whose an entry is, as far as its removal goes.
enum class Owner {
    Live,    // this run, or one whose lock is held (or cannot be looked at): kept
    Ended,   // its lock is there and free: the run is over
    NoLock,  // no lock of it in the program folder
};

Owner OwnerOf(const QString& run, const QString& programFolder) {
    if (run == ThisRun()) return Owner::Live;
    errno = 0;
    const int fd = OpenLock(LockPath(programFolder, run), false);
    if (fd < 0) return errno == ENOENT ? Owner::NoLock : Owner::Live;
    const bool free = TryLock(fd);
    CloseLock(fd);  // lets go of the lock again
    return free ? Owner::Ended : Owner::Live;
}

Clock::time_point RunStart() {
    const std::lock_guard<std::mutex> guard(runMutex);
    return CurrentRun().start;
}

// One entry found in a folder: its name, whether it is a folder (not a link to one), and
// when it was last changed.
struct Found {
    QString name;
    bool isFolder = false;
    Clock::time_point changed;
};

// The transient entries of a folder, not followed where they are links; every entry of the
// folder also goes to `match` when it is given (not on Windows).
std::vector<Found> TransientEntries(const QString& folder, EntryMatch* match = nullptr) {
    std::vector<Found> found;
#ifdef _WIN32
    (void)match;
    std::error_code ec;
    fs::directory_iterator it(ToFsPath(folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const QString name = FromFsName(it->path().filename());
        if (!IsTransientName(name)) continue;
        std::error_code statEc;
        const fs::file_status status = fs::symlink_status(it->path(), statEc);
        if (statEc) continue;
        Found entry{name, fs::is_directory(status) && !fs::is_symlink(status), {}};
        const auto written = fs::last_write_time(it->path(), statEc);
        if (!statEc)
            entry.changed = std::chrono::time_point_cast<Clock::duration>(
                std::chrono::file_clock::to_sys(written));
        found.push_back(entry);
    }
#else
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return found;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return found;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (match) match->see(entry->d_name);
        if (entry->d_name[0] != '.') continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!IsTransientName(name)) continue;
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        const auto changed =
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
        found.push_back({name, S_ISDIR(st.st_mode),
                         Clock::time_point(std::chrono::duration_cast<Clock::duration>(changed))});
    }
    ::closedir(dir);
#endif
    return found;
}

// Removes one entry of `folder` by its name: a folder with all it holds (links inside removed
// as links), anything else (a link too) unlinked as it is.
void RemoveEntry(const QString& folder, const Found& entry) {
    if (entry.isFolder) {
        try {
            FileSystem().DeleteFolder(JoinPath(folder, entry.name));
        } catch (const Error&) {
            // Stays for the next time.
        }
        return;
    }
#ifdef _WIN32
    RemoveFile(JoinPath(folder, entry.name));
#else
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::unlinkat(fd, QFile::encodeName(entry.name).constData(), 0);
    ::close(fd);
#endif
}

}  // namespace

QString ThisRun() {
    const std::lock_guard<std::mutex> guard(runMutex);
    return CurrentRun().token;
}

QString TransientEntryName(const QString& run, TransientKind kind, std::uint64_t number) {
    if (kind == TransientKind::RunLock) return kTransientPrefix + run + u'-' + kRunLockEnding;
    for (const KindWord& word : kKindWords)
        if (word.kind == kind)
            return kTransientPrefix + run + u'-' + QString::fromUtf16(word.word) +
                   QString::number(number) + QString::fromUtf16(word.ending);
    return {};
}

QString NewTransientName(TransientKind kind) {
    QString run;
    std::uint64_t number = 0;
    {
        const std::lock_guard<std::mutex> guard(runMutex);
        Run& current = CurrentRun();
        run = current.token;
        number = ++current.names;
    }
    return TransientEntryName(run, kind, number);
}

std::optional<TransientName> ParseTransientName(QStringView name) {
    if (!name.startsWith(kTransientPrefix)) return std::nullopt;
    name = name.mid(kTransientPrefix.size());
    if (name.size() < kRunDigits + 2 || name[kRunDigits] != u'-') return std::nullopt;
    for (qsizetype i = 0; i < kRunDigits; ++i)
        if (!IsLowerHex(name[i])) return std::nullopt;
    const QString run = name.left(kRunDigits).toString();
    const QStringView rest = name.mid(kRunDigits + 1);
    if (rest == kRunLockEnding) return TransientName{run, TransientKind::RunLock};
    for (const KindWord& word : kKindWords) {
        const QStringView start(word.word);
        const QStringView ending(word.ending);
        if (!rest.startsWith(start) || !rest.endsWith(ending)) continue;
        if (IsDecimal(rest.mid(start.size(), rest.size() - start.size() - ending.size())))
            return TransientName{run, word.kind};
    }
    return std::nullopt;
}

int HoldLockFile(const QString& path) {
    const int fd = OpenLock(path, true);
    if (fd >= 0 && !TryLock(fd)) {
        CloseLock(fd);
        return -1;
    }
    return fd;
}

void LetGoLockFile(int handle) {
    if (handle >= 0) CloseLock(handle);
}

RunLock::RunLock(const QString& programFolder) : folder_(FileSystem::Resolve(programFolder)) {
    const std::lock_guard<std::mutex> guard(runMutex);
    Run& run = CurrentRun();
    run.start = Clock::now();  // entries without a lock made before this are a past run's
    HeldLock& held = run.locks[folder_];
    if (held.holders++ > 0) return;
    held.path = LockPath(folder_, run.token);
    held.fd = HoldLockFile(held.path);
}

RunLock::~RunLock() {
    const std::lock_guard<std::mutex> guard(runMutex);
    Run& run = CurrentRun();
    auto it = run.locks.find(folder_);
    if (it == run.locks.end() || --it->second.holders > 0) return;  // a forked child's copy
    if (it->second.fd >= 0) {
        // Let go first: Windows removes no open file. A run that looks at it in between
        // finds it free and removes it itself.
        CloseLock(it->second.fd);
        RemoveFile(it->second.path);
    }
    run.locks.erase(it);
}

namespace {

// RemoveLeftoversIn, giving `match` every entry of the folder on the way.
void RemoveLeftoversSeeing(const QString& folder, const QString& programFolder, EntryMatch* match) {
    const QString place = FileSystem::Resolve(folder);
    const QString locks = FileSystem::Resolve(programFolder);
    const Clock::time_point start = RunStart();
    // Each run is judged once, before anything goes, so that a lock removed here does not
    // change the judgement of the entries after it.
    std::map<QString, Owner> owners;
    std::vector<Found> entries = TransientEntries(place, match);
    for (const Found& entry : entries) {
        const QString run = ParseTransientName(entry.name)->run;
        if (!owners.count(run)) owners[run] = OwnerOf(run, locks);
    }
    for (const Found& entry : entries) {
        const Owner owner = owners[ParseTransientName(entry.name)->run];
        if (owner == Owner::Live) continue;
        if (owner == Owner::NoLock && entry.changed >= start) continue;
        RemoveEntry(place, entry);
    }
}

}  // namespace

void RemoveLeftoversIn(const QString& folder, const QString& programFolder) {
    RemoveLeftoversSeeing(folder, programFolder, nullptr);
}

QString RemoveLeftoversFinding(const QString& folder, const QString& programFolder,
                               const QString& name) {
#ifdef _WIN32
    // The system matches names itself, its own way (a trailing dot or space dropped): it is
    // asked, which costs no listing.
    RemoveLeftoversSeeing(folder, programFolder, nullptr);
    return FileSystem::EntryIgnoringCase(FileSystem::Resolve(folder), name);
#else
    EntryMatch match(name);
    RemoveLeftoversSeeing(folder, programFolder, &match);
    return match.found();
#endif
}

void RemoveLeftovers(const AppState& app) {
    const QString program = app.programDir;
    if (!app.ContinuumDir.isEmpty())
        RemoveLeftoversIn(JoinPath(app.ContinuumDir, QStringLiteral("graphics")), program);
    const QString backups = FileSystem::Resolve(app.programPath(QStringLiteral("Backups")));
    RemoveLeftoversIn(backups, program);
    for (const QFileInfo& game :
         QDir(backups).entryInfoList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot))
        RemoveLeftoversIn(game.filePath(), program);
    RemoveLeftoversIn(app.programPath(QStringLiteral("Shipsets")), program);
    RemoveLeftoversIn(program, program);
}

}  // namespace vx
