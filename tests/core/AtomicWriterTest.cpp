#include "Fixtures.h"
#include "app/SettingsFile.h"
#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/WindowsApi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

#ifndef _WIN32
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vx::test {
namespace {

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

#ifdef _WIN32
std::wstring Native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

bool HasReadOnlyAttribute(const QString& path) {
    const DWORD attributes = ::GetFileAttributesW(Native(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

void SetReadOnlyAttribute(const QString& path, bool readOnly) {
    ASSERT_TRUE(::SetFileAttributesW(Native(path).c_str(),
                                     readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL))
        << path.toStdString();
}

// Why the tests that run the writer in a forked child cannot run here.
constexpr const char* kNoChild =
    "the writer runs in a forked child with a file-size limit (setrlimit) or as another user, "
    "which Windows lacks";
#else
unsigned ModeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0xffff;
    return st.st_mode & 07777u;
}

void SetMode(const QString& path, unsigned mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// What a child process reports: its exit code and what it wrote to `out`.
struct ChildResult {
    int exitCode = -1;
    QByteArray out;
};

// Runs `body` in a forked child, optionally as another user and with the largest file it may
// write capped (SIGXFSZ ignored, so a write past the cap fails with EFBIG as on a full disk).
// The child's exit code is body's return value.
ChildResult RunInChild(const std::function<int(QByteArray& out)>& body,
                       std::optional<uid_t> user = std::nullopt, gid_t group = 0,
                       std::optional<rlim_t> fileSizeLimit = std::nullopt) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (user && (::setgid(group) != 0 || ::setuid(*user) != 0)) ::_exit(200);
        if (fileSizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{*fileSizeLimit, *fileSizeLimit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(201);
        }
        QByteArray out;
        const int code = body(out);
        qsizetype written = 0;
        while (written < out.size()) {
            const ssize_t n = ::write(fds[1], out.constData() + written,
                                      static_cast<size_t>(out.size() - written));
            if (n <= 0) break;
            written += n;
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    ChildResult result;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) result.out.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 300;
    return result;
}

// An ordinary user to drop to, when the tests run as root.
struct OrdinaryUser {
    uid_t uid;
    gid_t gid;
};
std::optional<OrdinaryUser> Nobody() {
    const passwd* entry = ::getpwnam("nobody");
    if (!entry || entry->pw_uid == 0) return std::nullopt;
    return OrdinaryUser{entry->pw_uid, entry->pw_gid};
}
#endif

class AtomicWriterTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
};

TEST_F(AtomicWriterTest, ReadOnlyIsTheOwnersMissingWriteBitAndSuchATargetIsKept) {
#ifdef _WIN32
    // Windows has no mode bits: the read-only attribute says it.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Ships.BM2"));
        WriteBytes(path, "old");
        SetReadOnlyAttribute(path, readOnly);
        EXPECT_EQ(IsReadOnly(path), readOnly);

        // Written under another spelling: the file keeps its name and its attribute.
        const int error = ErrorOf(
            [&] { WriteFileAtomically(folder.filePath(QStringLiteral("ships.bm2")), "new"); });
        EXPECT_EQ(error, readOnly ? err::PathFileAccess : 0);
        EXPECT_EQ(ReadBytes(path), QByteArray(readOnly ? "old" : "new"));
        EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("Ships.BM2")});
        EXPECT_EQ(HasReadOnlyAttribute(path), readOnly);
        SetReadOnlyAttribute(path, false);  // so that the folder can go
    }
#else
    struct Case {
        unsigned mode;
        bool readOnly;
    };
    const Case cases[] = {
        {0644, false}, {0600, false}, {0200, false}, {0755, false},  // the owner may write
        {0444, true},  {0464, true},  {0446, true},  {0066, true},   // only others may write
        {0000, true},  {0555, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Ships.BM2"));
        WriteBytes(path, "old");
        SetMode(path, c.mode);
        EXPECT_EQ(IsReadOnly(path), c.readOnly);

        // Written under another spelling: the file keeps its name and its mode bits.
        const int error = ErrorOf(
            [&] { WriteFileAtomically(folder.filePath(QStringLiteral("ships.bm2")), "new"); });
        SetMode(path, 0600);
        EXPECT_EQ(error, c.readOnly ? err::PathFileAccess : 0);
        EXPECT_EQ(ReadBytes(path), QByteArray(c.readOnly ? "old" : "new"));
        EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("Ships.BM2")});
        SetMode(path, c.mode);
        EXPECT_EQ(ModeOf(path), c.mode);
    }
#endif
    EXPECT_FALSE(IsReadOnly(file(QStringLiteral("missing"))));
}

TEST_F(AtomicWriterTest, ALinkOrAFolderAtTheTargetIsRefused) {
#ifdef _WIN32
    // The folder and the missing folder; a symbolic link needs a privilege here, and Qt's
    // links are shortcut files.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Folder")));
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(file(QStringLiteral("folder")), "new"); }),
              err::PathFileAccess);
    EXPECT_TRUE(Entries(file(QStringLiteral("Folder"))).isEmpty());
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("Folder")});
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(file(QStringLiteral("no/folder/x")), "x"); }),
              err::PathNotFound);
    GTEST_SKIP() << "symbolic links need a privilege on Windows; the folder cases passed";
#else
    const QString real = file(QStringLiteral("real.ini"));
    WriteBytes(real, "real");
    ASSERT_TRUE(QFile::link(real, file(QStringLiteral("link.ini"))));
    ASSERT_TRUE(QFile::link(file(QStringLiteral("nowhere")), file(QStringLiteral("dangling"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Folder")));

    for (const char* name : {"link.ini", "LINK.INI", "dangling", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(file(QString::fromLatin1(name)), "new"); }),
                  err::PathFileAccess);
    }
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("link.ini"))).isSymLink());
    EXPECT_EQ(QFileInfo(file(QStringLiteral("link.ini"))).symLinkTarget(), real);
    EXPECT_EQ(ReadBytes(real), QByteArray("real"));
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("nowhere"))));
    EXPECT_TRUE(Entries(file(QStringLiteral("Folder"))).isEmpty());
    EXPECT_EQ(Entries(dir.path()),
              (QStringList{QStringLiteral("dangling"), QStringLiteral("Folder"),
                           QStringLiteral("link.ini"), QStringLiteral("real.ini")}));
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(file(QStringLiteral("no/folder/x")), "x"); }),
              err::PathNotFound);
#endif
}

// The game, running, holds its pictures open without letting others delete them; Windows
// then refuses to replace them. The write fails with 70, the file named as in use, the old
// file stays and nothing is left beside it; once the game lets go, the same write goes through.
TEST_F(AtomicWriterTest, AFileAnotherProgramHoldsOpenIsKeptAndToldInUse) {
#ifdef _WIN32
    const QString path = file(QStringLiteral("ships.bm2"));
    for (const DWORD sharing :
         {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        SCOPED_TRACE(testing::Message() << "shared as " << sharing);
        WriteBytes(path, "old");
        const HANDLE held = ::CreateFileW(Native(path).c_str(), GENERIC_READ, sharing, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        int number = 0;
        QString reason;
        try {
            WriteFileAtomically(file(QStringLiteral("SHIPS.BM2")), "new");
        } catch (const Error& e) {
            number = e.number();
            reason = e.reason();
        }
        ::CloseHandle(held);
        EXPECT_EQ(number, err::PermissionDenied);
        EXPECT_EQ(reason, DisplayPath(path) + QStringLiteral(": in use by another program"));
        EXPECT_EQ(ReadBytes(path), QByteArray("old"));
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ships.bm2")});
        WriteFileAtomically(file(QStringLiteral("SHIPS.BM2")), "new");
        EXPECT_EQ(ReadBytes(path), QByteArray("new"));
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("ships.bm2")});
    }
#else
    GTEST_SKIP() << "Linux replaces a file whatever other programs hold it open";
#endif
}

TEST_F(AtomicWriterTest, StagedFilesReplaceTheirTargetsOnlyWhenCommitted) {
    const QString a = file(QStringLiteral("a.bmp"));
    const QString b = file(QStringLiteral("b.bmp"));
    WriteBytes(a, "old a");
    {
        std::vector<StagedFile> staged;
        staged.push_back(StageFile(a, {"new ", "a"}));
        staged.push_back(StageFile(b, {"new b"}));
        EXPECT_EQ(ReadBytes(a), QByteArray("old a"));
        EXPECT_FALSE(QFileInfo::exists(b));
        CommitAll(staged);
    }
    EXPECT_EQ(ReadBytes(a), QByteArray("new a"));
    EXPECT_EQ(ReadBytes(b), QByteArray("new b"));
    {
        StagedFile dropped = StageFile(a, {"never"});
        StagedFile moved = std::move(dropped);
    }  // destroyed without commit()
    EXPECT_EQ(ReadBytes(a), QByteArray("new a"));
    EXPECT_EQ(Entries(dir.path()), (QStringList{QStringLiteral("a.bmp"), QStringLiteral("b.bmp")}));
}

// A file staged with its flush put off is complete beside its target from the start, and
// replaces it exactly as one flushed at once would: flushed first or flushed by the commit
// itself; dropped unflushed, it leaves nothing.
TEST_F(AtomicWriterTest, AFileStagedWithItsFlushPutOffReplacesItsTargetTheSameWay) {
    enum class End { FlushThenCommit, CommitAlone, Drop };
    for (const End end : {End::FlushThenCommit, End::CommitAlone, End::Drop}) {
        SCOPED_TRACE(static_cast<int>(end));
        const QString a = file(QStringLiteral("a.bmp"));
        WriteBytes(a, "old a");
        {
            StagedFile staged = StageFile(a, {"new ", "a"}, nullptr, StagedFile::Flush::Later);
            EXPECT_EQ(ReadBytes(a), QByteArray("old a"));
            EXPECT_EQ(ReadBytes(staged.temporary()), QByteArray("new a"));
            StagedFile moved = std::move(staged);
            if (end == End::FlushThenCommit) moved.flush();
            if (end != End::Drop) moved.commit();
        }
        EXPECT_EQ(ReadBytes(a), end == End::Drop ? QByteArray("old a") : QByteArray("new a"));
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("a.bmp")});
    }
}

// A full disk, for real: the child may write files no larger than `limit` bytes. Whatever the
// size, the old file stays byte for byte, no temporary file is left, and the failure is 61.
TEST_F(AtomicWriterTest, AFullDiskKeepsTheOldFileWhole) {
#ifdef _WIN32
    GTEST_SKIP() << kNoChild;
#else
    struct Case {
        const char* what;
        qsizetype oldSize, newSize;
        rlim_t limit;
    };
    const Case cases[] = {
        {"small file, nothing fits", 20, 40, 0},
        {"small file, part fits", 20, 40, 10},
        {"large file, cut mid-way", 100000, 3000000, 1 << 20},
        {"large file, shorter than the old one", 3000000, 2000000, 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Data.bin"));
        QByteArray old(c.oldSize, '\0');
        for (qsizetype i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i * 7 + 3);
        WriteBytes(path, old);
        const ChildResult child = RunInChild(
            [&](QByteArray&) {
                return ErrorOf([&] {
                    WriteFileAtomically(folder.filePath(QStringLiteral("data.bin")),
                                        QByteArray(c.newSize, 'n'));
                });
            },
            std::nullopt, 0, c.limit);
        EXPECT_EQ(child.exitCode, err::DiskFull);
        EXPECT_TRUE(ReadBytes(path) == old);
        EXPECT_EQ(Entries(folder.path()), QStringList{QStringLiteral("Data.bin")});
    }
#endif
}

// The settings file is never emptied by a full disk: exit tells of the failure and the next
// start still finds the game folder.
TEST_F(AtomicWriterTest, AFullDiskNeverEmptiesTheSettingsFile) {
#ifdef _WIN32
    GTEST_SKIP() << kNoChild;
#else
    const QString ini = file(QStringLiteral("zVantorix.ini"));
    WriteBytes(ini, "/games/Continuum\r\n");
    const ChildResult child = RunInChild(
        [&](QByteArray& out) {
            TestShell shell;
            AppState app(shell, dir.path());
            Checkini(app);
            app.ContinuumDir = QStringLiteral("/games/a new and longer folder name/Continuum");
            WriteNewini(app);
            out = shell.texts().join(u'|').toUtf8();
            return 0;
        },
        std::nullopt, 0, 8);
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.out, QByteArray("Error in WriteNewini|61 Disk full"));
    EXPECT_EQ(ReadBytes(ini), QByteArray("/games/Continuum\r\n"));
    EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("zVantorix.ini")});

    TestShell shell;
    AppState app(shell, dir.path());
    Checkini(app);
    EXPECT_EQ(app.ContinuumDir, QStringLiteral("/games/Continuum"));
#endif
}

#ifdef _WIN32
// A folder the user may not write needs an access list on Windows (its read-only attribute
// does not stop new files), and the full disk a forked child.
TEST(ReadOnlyFolderTest, AWritableFileIsRewrittenInPlace) {
    GTEST_SKIP() << kNoChild;
}
TEST(ReadOnlyFolderTest, AFullDiskLeavesTheFileInPlaceIntact) {
    GTEST_SKIP() << kNoChild;
}
#else
// An ordinary user's file in a folder that user may not write: no temporary file can be made
// beside it, so the file itself is overwritten in place, with the same care.
class ReadOnlyFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() == 0) {
            user = Nobody();
            if (!user) GTEST_SKIP() << "running as root and there is no user 'nobody' to drop to";
        }
        // The folder is the owner's (root's, or the user's own) and nobody may write it; the
        // file is the user's.
        SetMode(dir.path(), 0755);
        locked = dir.filePath(QStringLiteral("Program"));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Program")));
        ini = locked + QStringLiteral("/zVantorix.ini");
        WriteBytes(ini, "/games/Continuum\r\n");
        SetMode(ini, 0640);
        if (user) {
            ASSERT_EQ(::chown(QFile::encodeName(ini).constData(), user->uid, user->gid), 0);
        }
        SetMode(locked, 0555);
    }
    void TearDown() override { SetMode(locked, 0755); }

    ChildResult asUser(const std::function<int(QByteArray&)>& body,
                       std::optional<rlim_t> limit = std::nullopt) {
        return user ? RunInChild(body, user->uid, user->gid, limit)
                    : RunInChild(body, std::nullopt, 0, limit);
    }

    std::optional<OrdinaryUser> user;
    QTemporaryDir dir;
    QString locked, ini;
};

TEST_F(ReadOnlyFolderTest, AWritableFileIsRewrittenInPlace) {
    EXPECT_FALSE(IsReadOnly(ini));
    const ChildResult child = asUser([&](QByteArray& out) {
        TestShell shell;
        AppState app(shell, locked);
        Checkini(app);
        app.ContinuumDir = QStringLiteral("/games/Other");
        WriteNewini(app);
        out = shell.texts().join(u'|').toUtf8();
        // A new file cannot be made there at all.
        return ErrorOf([&] { WriteFileAtomically(locked + QStringLiteral("/new.bmp"), "x"); });
    });
    EXPECT_EQ(child.exitCode, err::PathFileAccess);
    EXPECT_EQ(child.out, QByteArray());
    EXPECT_EQ(ReadBytes(ini), QByteArray("/games/Other\r\n"));
    EXPECT_EQ(ModeOf(ini), 0640u);
    EXPECT_EQ(Entries(locked), QStringList{QStringLiteral("zVantorix.ini")});
}

TEST_F(ReadOnlyFolderTest, AFullDiskLeavesTheFileInPlaceIntact) {
    struct Case {
        const char* what;
        qsizetype newSize;
        const WriteStep* step;
    };
    // A step that writes half a block, as a disk filling up between the reservation and the
    // write would.
    struct ShortWrite : WriteStep {
        std::int64_t write(QIODevice& file, const char* data, std::int64_t size) const override {
            return file.write(data, size / 2);
        }
    } shortWrite;
    const Case cases[] = {
        {"longer than the cap", 100000, nullptr},
        {"shorter, cut while writing", 6, &shortWrite},
        {"longer, cut while writing", 30, &shortWrite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult child = asUser(
            [&](QByteArray&) {
                return ErrorOf(
                    [&] { WriteFileAtomically(ini, QByteArray(c.newSize, 'n'), c.step); });
            },
            rlim_t{4096});
        EXPECT_EQ(child.exitCode, err::DiskFull);
        EXPECT_EQ(ReadBytes(ini), QByteArray("/games/Continuum\r\n"));
        EXPECT_EQ(Entries(locked), QStringList{QStringLiteral("zVantorix.ini")});
    }
}
#endif

}  // namespace
}  // namespace vx::test
