/*
 * Checks how Checkini brings the first line of zVantorix.ini into ContinuumDir and how WriteNewini
 * puts it back. Each test prepares the file, or something else under its name, builds an AppState
 * on the folder and calls the two functions directly, without starting the program. Failures come
 * back as texts in the shell, in the order they arose, so the tests compare whole lists and not
 * single messages. The shell gathers texts across calls until it is cleared.
 */
#include "Fixtures.h"
#include "app/SettingsFile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace vx::test {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    TestShell shell;
    QString ini() const { return folder.file(QStringLiteral("zVantorix.ini")); }
};

// The new file holds a line end and is not empty, because a file of zero bytes is a read error
// while an empty line reads as an empty directory.
TEST_F(SettingsTest, MissingFileIsCreatedAsOneEmptyLine) {
    AppState app(shell, folder.path);
    Checkini(app);
    EXPECT_EQ(ReadBytes(ini()), QByteArray("\r\n"));
    EXPECT_EQ(app.ContinuumDir, QString());
    EXPECT_TRUE(shell.messages.empty());
}

// Just the line end is taken off, be it CR LF, LF or none at all. Spaces and a trailing slash
// belong to the directory and stay.
TEST_F(SettingsTest, ReadsTheFirstLineExactly) {
    struct Case {
        QByteArray content;
        QString expected;
    };
    const Case cases[] = {
        {"/games/Continuum\r\nsecond line\r\n", QStringLiteral("/games/Continuum")},
        {"/games/no line end", QStringLiteral("/games/no line end")},
        {"  /spaces kept/ \r\n", QStringLiteral("  /spaces kept/ ")},
        {"/games/trailing/\r\n", QStringLiteral("/games/trailing/")},
        {"/written/by/a/linux/editor\n", QStringLiteral("/written/by/a/linux/editor")},
        {"\r\n", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        folder.writeIni(c.content);
        // A new AppState for each content, so a value read in the last pass cannot pass for this
        // one. The shell is shared, and the check after the loop covers the whole table.
        AppState app(shell, folder.path);
        Checkini(app);
        EXPECT_EQ(app.ContinuumDir, c.expected);
    }
    EXPECT_TRUE(shell.messages.empty());
}

TEST_F(SettingsTest, RewriteKeepsOnlyTheDirectoryLine) {
    folder.writeIni("/old\r\nmore\r\nlines");
    AppState app(shell, folder.path);
    Checkini(app);
    app.ContinuumDir = QStringLiteral("/new/game dir");
    WriteNewini(app);
    EXPECT_EQ(ReadBytes(ini()), QByteArray("/new/game dir\r\n"));
}

// With no line to read, the directory already in memory stays as it was. Writing an empty
// directory then leaves a file of one line end, which can be read again.
TEST_F(SettingsTest, ZeroByteFileCannotBeRead) {
    folder.writeIni("");
    AppState app(shell, folder.path);
    app.ContinuumDir = QStringLiteral("unchanged");
    Checkini(app);
    EXPECT_EQ(shell.texts(), QStringList{QStringLiteral("Error in GetiniData")});
    EXPECT_EQ(app.ContinuumDir, QStringLiteral("unchanged"));
    app.ContinuumDir.clear();
    WriteNewini(app);
    EXPECT_EQ(ReadBytes(ini()), QByteArray("\r\n"));
}

TEST_F(SettingsTest, FileThatCannotBeOpenedIsReported) {
    QDir().mkpath(ini());  // a folder where the file should be
    AppState app(shell, folder.path);
    Checkini(app);
    EXPECT_EQ(shell.texts(), QStringList{QStringLiteral("ini read error- Checkini")});
    EXPECT_TRUE(app.ContinuumDir.isEmpty());
}

// A named pipe or a device under the settings file's name is no file to read: opening it never
// waits (a pipe would block for good until something writes into it) and it is a read error.
TEST_F(SettingsTest, PipeOrDeviceUnderTheNameIsAReadErrorAndNeverBlocks) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps no named pipe or device link in a folder";
#else
    const QByteArray path = QFile::encodeName(ini());
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "named pipe" : "link to /dev/zero");
        ::unlink(path.constData());
        if (pipe)
            ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
        else
            ASSERT_EQ(::symlink("/dev/zero", path.constData()), 0);
        // Should the open block after all, a writer arriving after a while lets it go on, and
        // the test fails instead of hanging.
        std::atomic<bool> done{false}, rescued{false};
        // Waits up to 100 x 50 ms, about 5 seconds, and looks at done in each round, so a normal
        // pass ends it within about one round.
        std::thread watchdog([&] {
            for (int i = 0; i < 100 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            // A writer can free an open that waits on a pipe; for the device there is nothing of
            // the kind to do.
            if (!done && pipe) {
                rescued = true;
                // O_NONBLOCK keeps the watchdog itself from hanging: with no reader at the pipe,
                // the open fails at once instead of waiting for one. With a reader waiting, it
                // succeeds, and the close gives that reader the end of the file.
                const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) ::close(fd);
            }
        });
        shell.messages.clear();
        AppState app(shell, folder.path);
        Checkini(app);
        // Must be set before the join. Otherwise the join would last the full wait, and the
        // watchdog would report a rescue that was not needed. The join cannot be left out either,
        // as destroying a thread that is still joinable ends the process.
        done = true;
        watchdog.join();
        EXPECT_FALSE(rescued);
        EXPECT_EQ(shell.texts(), QStringList{QStringLiteral("ini read error- Checkini")});
        EXPECT_TRUE(app.ContinuumDir.isEmpty());
    }
    ::unlink(path.constData());
#endif
}

// Two messages, because the read is still tried after the file could not be created.
TEST_F(SettingsTest, UnwritableProgramFolderReportsCreateThenRead) {
    AppState app(shell, folder.file(QStringLiteral("missing/folder")));
    Checkini(app);
    EXPECT_EQ(shell.texts(), (QStringList{QStringLiteral("Error in CreateINI"),
                                          QStringLiteral("Error in GetiniData")}));
    EXPECT_TRUE(app.ContinuumDir.isEmpty());
}

TEST_F(SettingsTest, ReadOnlyFileIsReadButNotReplaced) {
    folder.writeIni("/game\r\n");
    QFile::setPermissions(ini(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    AppState app(shell, folder.path);
    Checkini(app);
    EXPECT_EQ(app.ContinuumDir, QStringLiteral("/game"));
    app.ContinuumDir = QStringLiteral("/other");
    WriteNewini(app);
    // The shell was not cleared after Checkini, so this exact list also shows that reading the
    // file gave no message.
    EXPECT_EQ(shell.texts(), (QStringList{QStringLiteral("Error in WriteNewini"),
                                          QStringLiteral("75 Path/File access error")}));
    EXPECT_EQ(ReadBytes(ini()), QByteArray("/game\r\n"));
}

TEST_F(SettingsTest, NameMatchesWithoutRegardToCase) {
    WriteBytes(folder.file(QStringLiteral("ZVANTORIX.INI")), "/upper\r\n");
    AppState app(shell, folder.path);
    Checkini(app);
    EXPECT_EQ(app.ContinuumDir, QStringLiteral("/upper"));
    // The name filter used below ignores case, so a second file spelled zVantorix.ini would appear
    // in the listing too.
    WriteNewini(app);
    // The existing file was rewritten under its own name, no second one made.
    EXPECT_EQ(QDir(folder.path).entryList({QStringLiteral("*.ini")}, QDir::Files),
              QStringList{QStringLiteral("ZVANTORIX.INI")});
    EXPECT_EQ(ReadBytes(folder.file(QStringLiteral("ZVANTORIX.INI"))), QByteArray("/upper\r\n"));
}

}  // namespace
}  // namespace vx::test
