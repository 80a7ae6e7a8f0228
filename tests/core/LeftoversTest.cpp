// What runs that ended without tidying up leave behind: the one name pattern of temporary files
// and hidden folders, which of them start-up and the writes remove (only an ended run's, never
// through a link), and that a Save As killed half-way leaves no set.
#include "CollectionHelpers.h"
#include "OtherRun.h"
#include "base/AtomicWriter.h"
#include "base/Leftovers.h"
#include "base/StagingFolder.h"
#include "mix/Saving.h"
#include "saves/SaveHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <utility>
#include <vector>

#ifdef _WIN32
#include "base/WindowsApi.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vx::test {
namespace {

namespace fs = std::filesystem;

// Whether an entry is there, a link counted as itself.
bool Exists(const QString& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(ToFsPath(path), ec));
}

// Every entry of a folder whose name is a transient one.
QStringList TransientIn(const QString& folder) {
    QStringList found;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot))
        if (IsTransientName(name)) found.push_back(name);
    return found;
}

void SetChanged(const QString& path, std::chrono::seconds fromNow) {
#ifdef _WIN32
    // The standard library here sets no time on a folder: through a handle, which any entry has.
    const HANDLE entry = ::CreateFileW(ToFsPath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(entry, INVALID_HANDLE_VALUE) << path.toStdString();
    // File times count 100 ns from 1601, 11,644,473,600 s before 1970.
    const auto since1970 =
        std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(
            (std::chrono::system_clock::now() + fromNow).time_since_epoch());
    const ULONGLONG ticks = static_cast<ULONGLONG>(since1970.count()) + 116444736000000000ULL;
    FILETIME written{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    EXPECT_TRUE(::SetFileTime(entry, nullptr, nullptr, &written));
    ::CloseHandle(entry);
#else
    fs::last_write_time(ToFsPath(path), fs::file_time_type::clock::now() + fromNow);
#endif
}

TEST(TransientNames, EveryKindHasThePatternAndNothingElseMatches) {
    for (const TransientKind kind :
         {TransientKind::Temporary, TransientKind::AddStage, TransientKind::SaveAsStage,
          TransientKind::Removal, TransientKind::RunLock}) {
        const QString name = NewTransientName(kind);
        SCOPED_TRACE(name.toStdString());
        const std::optional<TransientName> parsed = ParseTransientName(name);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->run, ThisRun());
        EXPECT_EQ(parsed->kind, kind);
        EXPECT_TRUE(name.startsWith(QStringLiteral(".vantorix-") + ThisRun() + u'-'));
    }
    EXPECT_NE(NewTransientName(TransientKind::AddStage), NewTransientName(TransientKind::AddStage));
    EXPECT_EQ(ThisRun().size(), 16);

    // Names like ours that are not: a player's, an older program's, a damaged one.
    const QString run = QStringLiteral("0123456789abcdef");
    for (const QString& foreign : {
             QStringLiteral(".vantorix-notes.txt"),
             QStringLiteral(".vantorix-add-4242-1"),    // an older program's stage
             QStringLiteral("ships.bm2.vx4242-1.tmp"),  // an older program's temporary file
             QStringLiteral("vantorix-") + run + QStringLiteral("-add-1"),
             QStringLiteral(".vantorix-0123456789ABCDEF-add-1"),
             QStringLiteral(".vantorix-0123456789abcde-add-1"),
             QStringLiteral(".vantorix-") + run + QStringLiteral("-add-"),
             QStringLiteral(".vantorix-") + run + QStringLiteral("-add-1x"),
             QStringLiteral(".vantorix-") + run + QStringLiteral("-write-1"),
             QStringLiteral(".vantorix-") + run + QStringLiteral("-write-1.tmp.bmp"),
             QStringLiteral(".vantorix-") + run + QStringLiteral("-run.lock.old"),
             QStringLiteral(".vantorix-") + run + QStringLiteral("-keep-1"),
             QStringLiteral(".vantorix-") + run,
         }) {
        EXPECT_FALSE(IsTransientName(foreign)) << foreign.toStdString();
    }
}

// A forked child is a run of its own.
TEST(TransientNames, AForkedChildIsARunOfItsOwn) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no fork: every process there starts as a run of its own";
#else
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const QByteArray token = ThisRun().toLatin1();
        (void)!::write(pipeEnds[1], token.constData(), static_cast<size_t>(token.size()));
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    char token[17] = {};
    EXPECT_EQ(::read(pipeEnds[0], token, 16), 16);
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    EXPECT_NE(QString::fromLatin1(token), ThisRun());
#endif
}

// A staged file waits under a temporary name of this run beside its target, and nothing of it
// stays once committed or discarded.
TEST(TransientNames, TheWritersTemporaryFileHasThePattern) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("ships.bm2"));
    StagedFile staged = StageFile(target, {QByteArrayView("new")});
    const QStringList waiting = TransientIn(dir.path());
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(ParseTransientName(waiting[0])->kind, TransientKind::Temporary);
    EXPECT_EQ(ParseTransientName(waiting[0])->run, ThisRun());
    staged.commit();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ships.bm2")});
}

// One leftover of the table: who made it, what it is called and what it is.
enum class Shape { File, Folder, LinkToFile, LinkToFolder };
struct Leftover {
    const char* what;
    OtherRun::State owner;  // NoLock rows are dated by `changed`
    TransientKind kind;
    Shape shape;
    std::chrono::seconds changed;  // from now, for the rows whose run has no lock
    bool stays;
};

struct LeftoversFixture : ::testing::Test, World {
    QString graphics() const { return game + QStringLiteral("/graphics"); }
    QString backup() const { return folder.file(QStringLiteral("Backups/Game-0123456789")); }
    QString shipsets() const { return folder.file(QStringLiteral("Shipsets")); }
    // Outside every folder the program writes: what links point to.
    QString outside(const QString& name) const { return outsideDir.filePath(name); }

    void prepare(int sets) {
        for (int i = 0; i < sets; ++i) folder.addSet(SetName(i), SetSeed(i));
        game = folder.addGame(kGameSeed);
        folder.writeIni(game.toLocal8Bit() + QByteArrayLiteral("\r\n"));
        ASSERT_TRUE(QDir().mkpath(backup()));
    }
    void start() {
        program.reset();
        program = std::make_unique<Program>(folder);
        ASSERT_TRUE(program->start()) << shell().texts().join(u'|').toStdString();
    }

    QTemporaryDir outsideDir;
};
using Leftovers = LeftoversFixture;

// Each folder the program writes holds every kind of entry of runs live and ended; start-up
// removes exactly an ended run's (and one without a lock that is older than the start), links
// as links, and the collection shows as it would without them.
TEST_F(Leftovers, StartUpRemovesOnlyEndedRunsEntriesFromEveryFolderItWrites) {
    prepare(2);
    WriteBytes(outside(QStringLiteral("keep.bmp")), "the player's own file");
    WriteBytes(outside(QStringLiteral("Keep/ships.bm2")), "the player's own folder");
    const OtherRun ended(folder.path, OtherRun::State::Ended);
    const OtherRun live(folder.path, OtherRun::State::Live);
    const OtherRun noLock(folder.path, OtherRun::State::NoLock);
    using S = OtherRun::State;
    using K = TransientKind;
    const std::chrono::seconds past(-3600), later(3600), now(0);
    const Leftover table[] = {
        {"an ended run's temporary file", S::Ended, K::Temporary, Shape::File, now, false},
        {"an ended run's add", S::Ended, K::AddStage, Shape::Folder, now, false},
        {"an ended run's Save As", S::Ended, K::SaveAsStage, Shape::Folder, now, false},
        {"an ended run's removal", S::Ended, K::Removal, Shape::Folder, now, false},
        {"an ended run's name on a link to a file", S::Ended, K::Temporary, Shape::LinkToFile, now,
         false},
        {"an ended run's name on a link to a folder", S::Ended, K::AddStage, Shape::LinkToFolder,
         now, false},
        {"a live run's temporary file", S::Live, K::Temporary, Shape::File, past, true},
        {"a live run's add", S::Live, K::AddStage, Shape::Folder, past, true},
        {"a live run's link", S::Live, K::Removal, Shape::LinkToFolder, past, true},
        {"no lock, older than the start", S::NoLock, K::Temporary, Shape::File, past, false},
        {"no lock, a folder older than the start", S::NoLock, K::SaveAsStage, Shape::Folder, past,
         false},
        {"no lock, changed after the start", S::NoLock, K::Temporary, Shape::File, later, true},
    };
    auto runOf = [&](S state) -> const OtherRun& {
        return state == S::Ended ? ended : state == S::Live ? live : noLock;
    };
    const QStringList folders{graphics(), backup(), shipsets(), folder.path};
    const QStringList foreign{QStringLiteral(".vantorix-notes"),
                              QStringLiteral("ships.bm2.vx4242-1.tmp"),
                              QStringLiteral(".vantorix-add-4242-1")};
    std::vector<QString> paths;
    std::uint64_t n = 0;
    for (const QString& place : folders) {
        for (const Leftover& row : table) {
            const QString path = place + u'/' + runOf(row.owner).name(row.kind, ++n);
            paths.push_back(path);
            switch (row.shape) {
                case Shape::File:
                    WriteBytes(path, "half a file");
                    break;
                case Shape::Folder:
                    WriteBytes(path + QStringLiteral("/ships.bmp"), "half a set");
                    WriteBytes(path + QStringLiteral("/deeper/more/wbroll.bmp"), "more");
                    ASSERT_TRUE(QFile::link(outside(QStringLiteral("Keep")),
                                            path + QStringLiteral("/deeper/link")));
                    break;
                case Shape::LinkToFile:
                    ASSERT_TRUE(QFile::link(outside(QStringLiteral("keep.bmp")), path));
                    break;
                case Shape::LinkToFolder:
                    ASSERT_TRUE(QFile::link(outside(QStringLiteral("Keep")), path));
                    break;
            }
            if (row.shape == Shape::File || row.shape == Shape::Folder)
                SetChanged(path, row.changed);
        }
        for (const QString& name : foreign) {
            if (place == shipsets() && !name.startsWith(u'.')) continue;  // it would be a set
            WriteBytes(place + u'/' + name, "a player's");
            SetChanged(place + u'/' + name, past);
        }
    }
    const QString endedLock =
        folder.path + u'/' + TransientEntryName(ended.token(), TransientKind::RunLock);
    const QString liveLock =
        folder.path + u'/' + TransientEntryName(live.token(), TransientKind::RunLock);
    ASSERT_TRUE(Exists(endedLock));

    start();
    EXPECT_TRUE(shell().messages.empty()) << shell().texts().join(u'|').toStdString();
    EXPECT_EQ(program->problems(), QStringList());
    EXPECT_EQ(main().CollectionNames, (QStringList{SetName(0), SetName(1)}));
    EXPECT_EQ(main().lblCollName[0].caption, SetName(0));
    size_t i = 0;
    for (const QString& place : folders) {
        for (const Leftover& row : table) {
            const QString& path = paths[i++];
            EXPECT_EQ(Exists(path), row.stays) << row.what << " in " << place.toStdString();
        }
        for (const QString& name : foreign)
            if (place != shipsets() || name.startsWith(u'.')) {
                EXPECT_EQ(ReadBytes(place + u'/' + name), "a player's")
                    << name.toStdString() << " in " << place.toStdString();
            }
    }
    EXPECT_EQ(ReadBytes(outside(QStringLiteral("keep.bmp"))), "the player's own file");
    EXPECT_EQ(ReadBytes(outside(QStringLiteral("Keep/ships.bm2"))), "the player's own folder");
    EXPECT_FALSE(Exists(endedLock)) << "an ended run's lock goes with its entries";
    EXPECT_TRUE(Exists(liveLock));
    // This run holds a lock of its own, and lets it go at the end.
    const QString ownLock =
        folder.path + u'/' + TransientEntryName(ThisRun(), TransientKind::RunLock);
    EXPECT_TRUE(Exists(ownLock));
    program.reset();
    EXPECT_FALSE(Exists(ownLock));
}

// A temporary file a killed scan left in a set folder goes when the next scan writes a roll
// there.
TEST_F(Leftovers, AFlatRollIsWrittenAfterTheSetFoldersLeftoversGo) {
    prepare(1);
    const QString set = shipsets() + u'/' + SetName(0);
    ASSERT_TRUE(QFile::remove(set + QStringLiteral("/jvroll.bm2")));
    const OtherRun killed(folder.path, OtherRun::State::Ended);
    const QString left = set + u'/' + killed.name(TransientKind::Temporary);
    WriteBytes(left, "half a roll");
    start();
    EXPECT_FALSE(Exists(left));
    EXPECT_TRUE(Exists(set + QStringLiteral("/jvroll.bmp")));
}

#ifndef _WIN32
// A child process that takes its lock as start-up does and leaves a temporary file beside the
// game's sheet and a half-made set, then waits to be killed.
class ChildRun {
public:
    ChildRun(const QString& programFolder, const QString& graphics, const QString& shipsets) {
        int ends[2];
        if (::pipe(ends) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ends[0]);
            RunLock lock(programFolder);
            StagedFile staged = StageFile(graphics + QStringLiteral("/ships.bm2"), {"new"});
            StagingFolder stage(shipsets, TransientKind::SaveAsStage);
            WriteFileAtomically(stage.path() + QStringLiteral("/Ships.bmp"), "half a set");
            const QByteArray token = ThisRun().toLatin1();
            (void)!::write(ends[1], token.constData(), static_cast<size_t>(token.size()));
            for (;;) ::pause();
        }
        ::close(ends[1]);
        char token[17] = {};
        if (::read(ends[0], token, 16) == 16) token_ = QString::fromLatin1(token);
        ::close(ends[0]);
    }
    ~ChildRun() { kill(); }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    const QString& token() const { return token_; }

private:
    pid_t pid_ = -1;
    QString token_;
};

QStringList OfRun(const QStringList& names, const QString& run) {
    QStringList found;
    for (const QString& name : names)
        if (ParseTransientName(name)->run == run) found.push_back(name);
    return found;
}
#endif

// Another process of the program: while it runs, its files stay through this one's start and
// saves; once it is killed, a Save removes its temporary file from the game's folder, a Save
// As its half set, and the next start its lock.
TEST_F(Leftovers, ALiveRunsEntriesStayUntilItIsKilled) {
#ifdef _WIN32
    GTEST_SKIP() << "needs fork to run the program's own code in a process that can be killed; "
                    "a live and an ended run's lock are told apart on Windows in "
                    "StartUpRemovesOnlyEndedRunsEntriesFromEveryFolderItWrites";
#else
    prepare(2);
    ChildRun child(folder.path, graphics(), shipsets());
    ASSERT_EQ(child.token().size(), 16);
    start();
    ASSERT_EQ(OfRun(TransientIn(graphics()), child.token()).size(), 1);
    ASSERT_EQ(OfRun(TransientIn(shipsets()), child.token()).size(), 1);
    ASSERT_EQ(OfRun(TransientIn(folder.path), child.token()).size(), 1);  // its lock
    Drag(*this, 9, 0);
    shell().answers = {Answer::Yes};
    main().cmdSave_Click();
    EXPECT_EQ(OfRun(TransientIn(graphics()), child.token()).size(), 1) << "still in use";

    child.kill();
    Drag(*this, 9, 0);
    shell().answers = {Answer::Yes};
    main().cmdSave_Click();
    EXPECT_EQ(main().lblStatus.caption.left(7), QStringLiteral("Saved 1"));
    EXPECT_EQ(TransientIn(graphics()), QStringList());
    EXPECT_EQ(OfRun(TransientIn(shipsets()), child.token()).size(), 1);
    shell().inputs.push_back(QStringLiteral("Mine"));
    main().cmdSaveAs_Click();
    EXPECT_EQ(main().lblStatus.caption, QStringLiteral("ShipSet saved into collection as [Mine]"));
    EXPECT_EQ(TransientIn(shipsets()), QStringList());
    start();
    EXPECT_EQ(OfRun(TransientIn(folder.path), child.token()), QStringList());
#endif
}

// What the player sees of the collection.
struct CollectionSeen {
    QString caption;
    QStringList names;
    std::vector<QString> rows;
    std::vector<QImage> cells;
    QStringList problems;
    bool operator==(const CollectionSeen&) const = default;
};
CollectionSeen SeenCollection(World& w) {
    CollectionSeen seen{
        w.main().fraCollection.caption, w.main().CollectionNames, {}, {}, w.program->problems()};
    for (const Label& row : w.main().lblCollName) seen.rows.push_back(row.caption);
    for (const auto& cell : w.main().picShipColl) seen.cells.push_back(cell.image);
    return seen;
}

// Copies a tree, giving every transient name of this run the name it would have had in run
// `run`.
void CopyAsRun(const QString& from, const QString& to, const QString& run) {
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QString name = entry.fileName();
        if (const auto parsed = ParseTransientName(name); parsed && parsed->run == ThisRun())
            name.replace(ThisRun(), run);
        const QString target = to + u'/' + name;
        if (entry.isDir()) {
            ASSERT_TRUE(QDir().mkpath(target));
            CopyAsRun(entry.filePath(), target, run);
        } else {
            WriteBytes(target, ReadBytes(entry.filePath()));
        }
    }
}

// The process is killed at a write step's n-th block: what Shipsets then holds is kept aside
// before the step gives up, as a kill leaves it (the tidying up that follows is what a kill
// would never do).
struct Killed {};
class KillingStep : public WriteStep {
public:
    KillingStep(int killAt, QString shipsets, QString keptAt)
        : killAt_(killAt), shipsets_(std::move(shipsets)), keptAt_(std::move(keptAt)) {}
    std::int64_t write(QIODevice& file, const char* data, std::int64_t size) const override {
        if (calls_++ == killAt_) {
            // Half of the block is on disk when the kill comes.
            (void)file.write(data, size / 2);
            fs::copy(ToFsPath(shipsets_), ToFsPath(keptAt_), fs::copy_options::recursive);
            throw Killed{};
        }
        return file.write(data, size);
    }

private:
    int killAt_;
    QString shipsets_, keptAt_;
    mutable int calls_ = 0;
};

// Save As killed at each of its nine writes, and in the states a kill leaves between them:
// the next start shows the collection exactly as before and leaves no hidden folder.
TEST_F(Leftovers, ASaveAsKilledAnywhereLeavesNoSetAfterTheNextStart) {
    prepare(2);
    start();
    const CollectionSeen before = SeenCollection(*this);
    for (int state = 0; state < 13; ++state) {
        SCOPED_TRACE(testing::Message() << "state " << state);
        const OtherRun killed(folder.path, OtherRun::State::Ended);
        if (state < 9) {
            Drag(*this, 9, 0);
            shell().inputs.push_back(QStringLiteral("Killed"));
            QTemporaryDir kept;
            KillingStep step(state, shipsets(), kept.filePath(QStringLiteral("Shipsets")));
            EXPECT_THROW(SaveAs(main(), &step), Killed);
            CopyAsRun(kept.filePath(QStringLiteral("Shipsets")), shipsets(), killed.token());
            const QStringList left = TransientIn(shipsets());
            ASSERT_EQ(left.size(), 1);
            // The files staged so far under temporary names, the last one half written.
            const QString stage = shipsets() + u'/' + left[0];
            EXPECT_EQ(QDir(stage).entryList(QDir::Files | QDir::Hidden).size(), state + 1);
            EXPECT_EQ(TransientIn(stage).size(), state + 1);
        } else {
            // While the files are put in place (some done); between the last one and the
            // rename; a folder of the name being tried; an empty hidden folder.
            const QString stage = shipsets() + u'/' + killed.name(TransientKind::SaveAsStage);
            ASSERT_TRUE(QDir().mkpath(stage));
            if (state <= 10) {
                WriteBytes(stage + QStringLiteral("/Ships.bmp"), EncodeBitmap(MakeSheet(3)));
                for (size_t k = 0; k < kRollNames.size(); ++k)
                    WriteBytes(stage + u'/' +
                                   (state == 9 && k > 3 ? killed.name(TransientKind::Temporary, k)
                                                        : kRollNames[k] + QStringLiteral(".bmp")),
                               EncodeBitmap(MakeRoll(3)));
            }
            if (state == 11) {
                ASSERT_TRUE(QDir().mkpath(stage + QStringLiteral("/Killed")));
            }
        }
        ASSERT_EQ(TransientIn(shipsets()).size(), 1);
        start();
        EXPECT_TRUE(shell().messages.empty()) << shell().texts().join(u'|').toStdString();
        EXPECT_TRUE(SeenCollection(*this) == before);
        EXPECT_EQ(TransientIn(shipsets()), QStringList());
        EXPECT_FALSE(Exists(shipsets() + QStringLiteral("/Killed")));
    }
}

}  // namespace
}  // namespace vx::test
