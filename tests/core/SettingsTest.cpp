#include "Fixtures.h"
#include "app/Module1.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    TestShell shell;
    QString ini() const { return folder.file(QStringLiteral("zVantorix.ini")); }
};

TEST_F(SettingsTest, MissingFileIsCreatedAsOneEmptyLine) {
    AppState app(shell, folder.path);
    Checkini(app);
    EXPECT_EQ(ReadBytes(ini()), QByteArray("\r\n"));
    EXPECT_EQ(app.ContinuumDir, QString());
    EXPECT_TRUE(shell.messages.empty());
}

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
    EXPECT_EQ(shell.texts(), (QStringList{QStringLiteral("Error in WriteNewini"),
                                          QStringLiteral("75Path/File access error")}));
    EXPECT_EQ(ReadBytes(ini()), QByteArray("/game\r\n"));
}

TEST_F(SettingsTest, NameMatchesWithoutRegardToCase) {
    WriteBytes(folder.file(QStringLiteral("ZVANTORIX.INI")), "/upper\r\n");
    AppState app(shell, folder.path);
    Checkini(app);
    EXPECT_EQ(app.ContinuumDir, QStringLiteral("/upper"));
    WriteNewini(app);
    EXPECT_FALSE(QFile::exists(ini()));  // the existing file was rewritten, no second one
    EXPECT_EQ(ReadBytes(folder.file(QStringLiteral("ZVANTORIX.INI"))), QByteArray("/upper\r\n"));
}

}  // namespace
}  // namespace vx::test
