#include "collection/AddSets.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Guard.h"
#include "base/Pictures.h"
#include "collection/CheckDir.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "collection/SetSources.h"
#include "ships/SetNames.h"
#include "ships/ShipGraphics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vx {
namespace {

const QString kChooserTitle = QStringLiteral("Add Ship Set");
const QString kGuardPrefix = QStringLiteral("Error Adding Ship Set. AddSets() :");
// The summary lists this many refusals, then counts the rest.
constexpr int kMaxListedRefusals = 20;

QString FileNameOf(const QString& path) {
    return QFileInfo(path).fileName();
}

// Renames a staged set folder to its name in the collection, never over an existing entry:
// fails with 58 when the name was taken meanwhile.
void MoveIntoPlace(const QString& from, const QString& to) {
#ifdef __linux__
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno == EEXIST) Raise(err::FileAlreadyExists);
    // Only a file system without the no-replace rename goes on to the plain one.
    if (errno != EINVAL && errno != ENOSYS) Raise(ErrorFromErrno(errno));
#endif
    std::error_code ec;
    if (fs::exists(fs::symlink_status(ToFsPath(to), ec))) Raise(err::FileAlreadyExists);
    fs::rename(ToFsPath(from), ToFsPath(to), ec);
    if (ec) Raise(ErrorFromErrno(ec.value()));
}

bool ProcessAlive(qint64 pid) {
#ifndef _WIN32
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;  // left in place: such folders stay hidden either way
#endif
}

// Hidden set folders that an earlier run left behind when it was killed while adding.
void RemoveStaleStages(const FileSystem& files, const QString& collectionDir) {
    const qint64 self = QCoreApplication::applicationPid();
    std::vector<QString> stale;
    const QStringList names =
        QDir(collectionDir)
            .entryList({kStagePrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool isNumber = false;
        const qint64 pid = name.mid(kStagePrefix.size()).section(u'-', 0, 0).toLongLong(&isNumber);
        if (isNumber && pid != self && !ProcessAlive(pid))
            stale.push_back(JoinPath(collectionDir, name));
    }
    for (const QString& path : stale) {
        try {
            files.DeleteFolder(path);
        } catch (const Error&) {
            // Still hidden; the next add tries again.
        }
    }
}

// The name a set at the top of an archive gets: the archive's name without its extensions
// ("Cool Ships.tar.gz" gives "Cool Ships").
QString ArchiveBaseName(const QString& fileName) {
    QString base = fileName;
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot > 0) base.truncate(dot);
    if (base.endsWith(QStringLiteral(".tar"), Qt::CaseInsensitive) && base.size() > 4) base.chop(4);
    return base;
}

// One set found in a source, on its way into the collection.
struct PendingSet {
    QString candidate;  // the name it would get: its folder's, or the source's
    QString source;     // the file or folder it came from (its name only)
    QString stage;      // its hidden folder inside Shipsets, once a file was written
    QString refusal;    // why it cannot be added; empty while it can
    bool hasSheet = false;
};

// One add, from reading the sources to the summary. Hidden folders that were not renamed
// into place are removed when it ends, however it ends.
class AddRun : public SetFileSink {
public:
    explicit AddRun(MainState& main) : m(main), app(main.app), shell(main.app.shell) {}
    ~AddRun() override {
        for (PendingSet& set : sets) dropStage(set);
    }
    AddRun(const AddRun&) = delete;
    AddRun& operator=(const AddRun&) = delete;

    // Returns false when the player cancelled the unpacking.
    bool run(const QStringList& sources);

    QStringList added;
    QStringList refusals;

private:
    // SetFileSink, for the source being read.
    void take(const QString& folder, const QString& name, const QByteArray& bytes) override;
    void refuse(const QString& folder, const QString& name, const QString& reason) override;
    bool keepGoing(std::int64_t bytesRead) override;

    PendingSet& setFor(const QString& folder);
    QString makeStage();
    void dropStage(PendingSet& set) noexcept;
    bool readSource(const QString& path);
    QString checkStaged(const QString& stage) const;
    void place(PendingSet& set);

    MainState& m;
    AppState& app;
    Shell& shell;
    QString collectionDir;
    std::deque<PendingSet> sets;  // stable references while sets are added

    // The source being read.
    QString sourceName;
    QString topName;
    QHash<QString, size_t> setsByFolder;  // case-folded folder path -> index in sets
    std::int64_t progressBase = 0;
    bool countsProgress = false;

    std::unique_ptr<Progress> progress;
    int progressMax = 0;
};

PendingSet& AddRun::setFor(const QString& folder) {
    const QString key = folder.toCaseFolded();
    if (auto it = setsByFolder.find(key); it != setsByFolder.end()) return sets[*it];
    PendingSet set;
    set.candidate = folder.isEmpty() ? topName : folder.section(u'/', -1);
    set.source = sourceName;
    sets.push_back(set);
    setsByFolder.insert(key, sets.size() - 1);
    return sets.back();
}

QString AddRun::makeStage() {
    static int counter = 0;
    const QString owner = QString::number(QCoreApplication::applicationPid()) + u'-';
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString path =
            JoinPath(collectionDir, kStagePrefix + owner + QString::number(++counter));
        try {
            app.fs().CreateFolder(path);
            return path;
        } catch (const Error& e) {
            if (e.number() != err::FileAlreadyExists) throw;
        }
    }
    Raise(err::FileAlreadyExists);
}

void AddRun::dropStage(PendingSet& set) noexcept {
    if (set.stage.isEmpty()) return;
    try {
        app.fs().DeleteFolder(set.stage);
    } catch (const Error&) {
        // Hidden from the scan; a later add removes it.
    }
    set.stage.clear();
}

void AddRun::take(const QString& folder, const QString& name, const QByteArray& bytes) {
    PendingSet& set = setFor(folder);
    if (name.startsWith(QStringLiteral("ships."))) set.hasSheet = true;
    if (!set.refusal.isEmpty()) return;
    if (set.stage.isEmpty()) set.stage = makeStage();
    WriteFileAtomically(JoinPath(set.stage, name), bytes);
}

void AddRun::refuse(const QString& folder, const QString& name, const QString& reason) {
    PendingSet& set = setFor(folder);
    if (name.startsWith(QStringLiteral("ships."))) set.hasSheet = true;
    if (set.refusal.isEmpty()) set.refusal = name + u' ' + reason;
    dropStage(set);
}

bool AddRun::keepGoing(std::int64_t bytesRead) {
    if (!progress) return true;
    if (countsProgress)
        progress->setValue(static_cast<int>(
            std::min<std::int64_t>((progressBase + bytesRead) / 1024, progressMax)));
    return !progress->wasCancelled();
}

// Reads one source into hidden folders; false when the player cancelled.
bool AddRun::readSource(const QString& path) {
    const QFileInfo info(path);
    sourceName = info.fileName().isEmpty() ? QDir(path).dirName() : info.fileName();
    // A folder with no name of its own is the top of a drive: it is named by its path.
    const bool wholeDrive = sourceName.isEmpty();
    if (wholeDrive) sourceName = QDir::toNativeSeparators(path);
    setsByFolder.clear();
    const size_t firstSet = sets.size();
    auto refuseSource = [&](const QString& reason) {
        for (size_t i = firstSet; i < sets.size(); ++i) {
            dropStage(sets[i]);
            sets[i].hasSheet = false;  // not reported one by one
        }
        refusals.push_back(u'[' + sourceName + QStringLiteral("]: ") + reason);
    };
    auto withDetail = [](const QString& text, const QString& detail) {
        return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + u')';
    };

    SourceOutcome outcome;
    const bool isFolder = info.isDir();
    if (isFolder && wholeDrive) {
        // Not searched: a set at its top would have no name to take, and the search would
        // read the whole drive, the collection's own sets among it.
        refuseSource(QStringLiteral("is a whole drive; choose the folder that holds the sets"));
        return true;
    }
    if (isFolder) {
        topName = sourceName;
        countsProgress = false;
        outcome = ReadFolder(path, app.RollNames, *this, kStagePrefix);
    } else if (info.isFile()) {
        topName = ArchiveBaseName(sourceName);
        countsProgress = true;
        outcome = ReadArchive(path, app.RollNames, *this);
        progressBase += info.size();
    } else {
        refuseSource(info.exists() || info.isSymLink()
                         ? QStringLiteral("is not an archive or a folder")
                         : QStringLiteral("cannot be found"));
        return true;
    }

    using Kind = SourceOutcome::Kind;
    switch (outcome.kind) {
        case Kind::Cancelled:
            return false;
        case Kind::Unreadable:
            refuseSource(withDetail(isFolder
                                        ? QStringLiteral("cannot be read")
                                        : QStringLiteral("is not an archive the program can read"),
                                    outcome.detail));
            return true;
        case Kind::Damaged:
            refuseSource(withDetail(QStringLiteral("is damaged"), outcome.detail));
            return true;
        case Kind::TooLarge:
            refuseSource(isFolder ? QStringLiteral("holds more than 200 MB of ship pictures")
                                  : QStringLiteral("unpacks to more than 200 MB"));
            return true;
        case Kind::Done:
            break;
    }
    bool anySet = false;
    for (size_t i = firstSet; i < sets.size(); ++i) anySet = anySet || sets[i].hasSheet;
    if (!anySet) refuseSource(QStringLiteral("holds no ship set (no ships.bm2 or ships.bmp)"));
    return true;
}

// The scan's own checks on a staged set (the ships picture and every roll it has, ".bm2"
// before ".bmp"), then the loader decodes each picture the scan would use; the first problem,
// or empty. Missing rolls are left to the scan, which writes flat ones.
QString AddRun::checkStaged(const QString& stage) const {
    SetPictures pictures(app.fs(), stage);
    QString decoding;
    try {
        const std::optional<SetPictures::Found> sheet = pictures.find(QStringLiteral("ships"));
        if (!sheet) return QStringLiteral("has no ships picture");
        const QString pixels = QStringLiteral(" is %1 x %2 pixels, not %3 x %4");
        if (!IsShipSheetSize(sheet->size.width(), sheet->size.height()))
            return FileNameOf(sheet->path) + pixels.arg(sheet->size.width())
                                                 .arg(sheet->size.height())
                                                 .arg(kSheetWidth)
                                                 .arg(kSheetHeight);
        std::vector<QString> used{sheet->path};
        for (const QString& roll : app.RollNames) {
            const std::optional<SetPictures::Found> found = pictures.find(roll);
            if (!found) continue;
            if (!IsRollSheetSize(found->size.width(), found->size.height()))
                return FileNameOf(found->path) + pixels.arg(found->size.width())
                                                     .arg(found->size.height())
                                                     .arg(kRollWidth)
                                                     .arg(kRollHeight);
            used.push_back(found->path);
        }
        for (const QString& path : used) {
            decoding = path;
            LoadPicture(path);
        }
    } catch (const Error&) {
        return FileNameOf(decoding.isEmpty() ? pictures.lastTried() : decoding) +
               QStringLiteral(" is not a picture the program can read");
    }
    return {};
}

// Gives an accepted set its name and renames it into place; the player names it anew while
// its name is taken or invalid (Save As's rule), and skips it with Cancel. A file of that name,
// or a folder made meanwhile, makes the name taken too.
void AddRun::place(PendingSet& set) {
    QString name = set.candidate;
    for (;;) {
        SetNameProblem problem = CheckNewSetName(app, name);
        if (problem == SetNameProblem::None) {
            try {
                SyncFolder(set.stage);
                MoveIntoPlace(set.stage, JoinPath(collectionDir, name));
                set.stage.clear();
                added.push_back(name);
                return;
            } catch (const Error& e) {
                if (e.number() != err::FileAlreadyExists) throw;
                problem = SetNameProblem::Taken;
            }
        }
        TellSetNameProblem(shell, problem, name);
        name = AskSetName(shell, name);
        if (name.isEmpty()) {
            set.refusal = QStringLiteral("skipped, no name given");
            return;
        }
    }
}

bool AddRun::run(const QStringList& sources) {
    const FileSystem& files = app.fs();
    const QString shipsets = app.programPath(QStringLiteral("Shipsets"));
    if (!files.FolderExists(shipsets)) files.CreateFolder(shipsets);
    collectionDir = FileSystem::Resolve(shipsets);
    RemoveStaleStages(files, collectionDir);

    // Archives of some size are unpacked behind a progress dialog.
    std::int64_t archiveBytes = 0;
    for (const QString& source : sources) {
        const QFileInfo info(source);
        if (info.isFile()) archiveBytes += info.size();
    }
    if (archiveBytes > kProgressFromBytes) {
        progressMax = static_cast<int>(std::min<std::int64_t>(archiveBytes / 1024, INT32_MAX));
        progress = shell.openProgress(kChooserTitle, QStringLiteral("Unpacking ship sets..."),
                                      progressMax);
    }
    for (const QString& source : sources)
        if (!readSource(QDir::cleanPath(source))) return false;
    if (progress) progress->setValue(progressMax);
    progress.reset();

    for (PendingSet& set : sets) {
        if (!set.hasSheet) continue;  // a folder of other files, not a set
        if (set.refusal.isEmpty()) set.refusal = checkStaged(set.stage);
        if (set.refusal.isEmpty()) place(set);
        if (!set.refusal.isEmpty()) {
            dropStage(set);
            refusals.push_back(u'[' + set.candidate + QStringLiteral("] (") + set.source +
                               QStringLiteral("): ") + set.refusal);
        }
    }
    if (!added.isEmpty()) SyncFolder(collectionDir);
    return true;
}

}  // namespace

void ChooseAndAddSets(MainState& m) {
    m.StopAnimation();
    const QString path = m.app.shell.chooseFileOrFolder(kChooserTitle);
    if (!path.isEmpty()) AddSets(m, {path});
}

void AddSets(MainState& m, const QStringList& sources) {
    // A drop that arrives while an add waits for the player (a name, the progress dialog)
    // is not taken.
    static bool busy = false;
    if (busy || sources.isEmpty()) return;
    busy = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{busy};

    AppState& app = m.app;
    Shell& shell = app.shell;
    m.StopAnimation();

    AddRun add(m);
    bool finished = false;
    bool cancelled = false;
    Guarded(shell, kGuardPrefix, AfterFailure::GoOn, [&] {
        cancelled = !add.run(sources);
        finished = true;
    });
    if (cancelled) return;  // nothing was renamed into place; the hidden folders go
    if (!finished && add.added.isEmpty()) return;

    // What the rescan refused or mended, and a long list of refusals, go to the problems
    // window, which opens once the summary is closed.
    QStringList problems;
    if (!add.added.isEmpty()) {
        // The set indexes of the mix change with the list: the mix goes, as after Save As.
        InsertNewSets(m, add.added, &problems);
    }

    QStringList lines;
    if (add.added.isEmpty())
        lines.push_back(QStringLiteral("No ShipSet added to collection"));
    else
        lines.push_back(QStringLiteral("ShipSet(s) added to collection: [") +
                        add.added.join(QStringLiteral("], [")) + u']');
    if (!add.refusals.isEmpty()) {
        lines.push_back(QStringLiteral("Not added:"));
        const auto listed = std::min<qsizetype>(add.refusals.size(), kMaxListedRefusals);
        for (qsizetype i = 0; i < listed; ++i) lines.push_back(add.refusals[i]);
        if (add.refusals.size() > listed) {
            lines.push_back(QStringLiteral("... and %1 more; the Ship Set Problems window "
                                           "lists them all")
                                .arg(add.refusals.size() - listed));
            problems.append(add.refusals);
        }
    }
    shell.msgBox(lines.join(QStringLiteral("\r\n")));
    if (!add.added.isEmpty() || !problems.isEmpty()) TellSetProblems(m, problems);
}

}  // namespace vx
