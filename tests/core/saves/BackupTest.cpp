// The backup of the game's own ships, kept before the first Save, and File > Restore Game
// Ships.
#include "SaveHelpers.h"

#include <QFile>
#include <QFileInfo>

namespace vx::test {
namespace {

struct Backups : CollectionFixture {
    QString graphics(const QString& name = {}) const {
        return game + QStringLiteral("/graphics/") + name;
    }
    void save() {
        shell().answers.push_back(Answer::Yes);
        main().cmdSave_Click();
    }
};

TEST_F(Backups, TheFirstSaveKeepsTheGamesShipsAndRestorePutsThemBack) {
    startWith(2, true);
    // The Spider's roll exists only as ".bmp"; a Save replaces it, backed up like the rest.
    ASSERT_TRUE(QFile::rename(graphics(QStringLiteral("sproll.bm2")),
                              graphics(QStringLiteral("sproll.bmp"))));
    const auto original = Snapshot(game);
    EXPECT_FALSE(main().mnuRestore.enabled);

    Drag(*this, 15, 0);
    Colour(*this, 2, 100, 200, 0);
    save();
    EXPECT_TRUE(main().mnuRestore.enabled);
    const QString backup = BackupFolder(program->app);
    EXPECT_TRUE(backup.startsWith(folder.file(QStringLiteral("Backups/Game-"))));
    const auto first = Snapshot(backup);
    EXPECT_EQ(first.at(QStringLiteral("ships.bm2")),
              original.at(QStringLiteral("graphics/ships.bm2")));
    EXPECT_EQ(first.at(QStringLiteral("wbroll.bm2")),
              original.at(QStringLiteral("graphics/wbroll.bm2")));
    EXPECT_EQ(first.at(QStringLiteral("sproll.bmp")),
              original.at(QStringLiteral("graphics/sproll.bmp")));
    EXPECT_EQ(first.size(), 4u);  // the sheet, the Warbird's and Spider's rolls, the manifest

    // A second save keeps the first copies and adds only what the backup did not hold.
    Drag(*this, 10, 0);
    Drag(*this, 11, 3);
    save();
    const auto second = Snapshot(backup);
    for (const auto& [name, bytes] : first) {
        if (name != QStringLiteral("Manifest.txt")) {
            EXPECT_EQ(second.at(name), bytes) << name.toStdString();
        }
    }
    EXPECT_EQ(second.at(QStringLiteral("lvroll.bm2")),
              original.at(QStringLiteral("graphics/lvroll.bm2")));
    EXPECT_EQ(second.size(), 5u);
    EXPECT_NE(Snapshot(game), original);

    // No changes nothing; Yes puts the game's own files back.
    Drag(*this, 9, 5);
    const auto beforeNo = Snapshot(game);
    shell().messages.clear();
    shell().answers.push_back(Answer::No);
    main().mnuRestore_Click();
    ASSERT_EQ(shell().messages.size(), 1u);
    EXPECT_EQ(shell().messages[0].title, QStringLiteral("Restore Game Ships"));
    EXPECT_EQ(shell().messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(Snapshot(game), beforeNo);
    EXPECT_TRUE(main().lblSName[5].bold);

    shell().answers.push_back(Answer::Yes);
    main().mnuRestore_Click();
    EXPECT_EQ(shell().messages.size(), 2u);
    EXPECT_EQ(Snapshot(game), original);
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(
            ShowsFrame(main().picThumbCurrent[static_cast<size_t>(k)].image, kGameSeed, k, 0));
    EXPECT_FALSE(main().lblSName[5].bold);
    EXPECT_FALSE(main().cmdSave.enabled);
    EXPECT_TRUE(main().mnuRestore.enabled) << "the backup stays for later";
    EXPECT_EQ(TemporaryFiles(folder.path), QStringList());
}

// A game roll far longer than any roll (a sparse file of 40 GB) is no picture: Save replaces it
// as any other, and the backup keeps only as much of its start as a roll can hold, never the
// whole file.
TEST_F(Backups, AHugeGameRollIsReplacedAndBackedUpOnlyAsFarAsARollGoes) {
    startWith(2, true);
    const QString huge = graphics(QStringLiteral("wbroll.bm2"));
    const QByteArray start = ReadBytes(huge);
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(40LL << 30));  // sparse: no disk taken
    file.close();

    Drag(*this, 8, 0);  // Set1's Warbird
    save();
    EXPECT_EQ(shell().texts().size(), 1) << shell().texts().join(u'|').toStdString();
    EXPECT_EQ(QFileInfo(huge).size(),
              QFileInfo(SetRollBase(program->app, SetName(1), 0) + QStringLiteral(".bm2")).size());
    EXPECT_EQ(ReadBytes(huge),
              ReadBytes(SetRollBase(program->app, SetName(1), 0) + QStringLiteral(".bm2")));
    const QByteArray kept = ReadBytes(BackupFolder(program->app) + QStringLiteral("/wbroll.bm2"));
    EXPECT_EQ(static_cast<std::uint64_t>(kept.size()), kMaxRollFileBytes);
    EXPECT_EQ(kept.left(start.size()), start);
    EXPECT_EQ(TemporaryFiles(folder.path), QStringList());

    // A backup holding a whole huge copy, as older backups may: Restore puts back only as much.
    QFile copy(BackupFolder(program->app) + QStringLiteral("/wbroll.bm2"));
    ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
    ASSERT_TRUE(copy.resize(3LL << 30));
    copy.close();
    shell().answers.push_back(Answer::Yes);
    main().mnuRestore_Click();
    EXPECT_EQ(ReadBytes(huge), kept);
}

TEST_F(Backups, AFailedRestoreLeavesTheGameAsItWas) {
    startWith(2, true);
    Drag(*this, 15, 0);
    Drag(*this, 12, 4);
    save();
    const auto saved = Snapshot(game);
    for (int failAt = 0; failAt < 3; ++failAt) {
        SCOPED_TRACE(failAt);
        shell().answers.push_back(Answer::Yes);
        FailingStep step(failAt);
        const MixSeen mix = SeenMix(*this);
        RestoreGameShips(main(), &step);
        const QStringList lines = shell().texts().last().split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], QStringLiteral("Error Restoring Game Ships. mnuRestore_Click :61"));
        EXPECT_TRUE(lines[1].startsWith(DisplayPath(graphics())) &&
                    lines[1].endsWith(": disk full"))
            << lines[1].toStdString();
        EXPECT_TRUE(SeenMix(*this) == mix);
        EXPECT_EQ(Snapshot(game), saved);
        EXPECT_EQ(TemporaryFiles(folder.path), QStringList());
    }
}

// A game sheet made read-only after a save: Restore is refused naming it, the game and the mix
// stay as they were, and the program goes on.
TEST_F(Backups, ARestoreIntoAReadOnlySheetIsToldAndTheProgramGoesOn) {
    startWith(2, true);
    Drag(*this, 15, 0);
    save();
    Drag(*this, 12, 4);
    ASSERT_TRUE(QFile::setPermissions(graphics(QStringLiteral("ships.bm2")), QFile::ReadOwner));
    const auto saved = Snapshot(game);
    const MixSeen mix = SeenMix(*this);
    shell().answers.push_back(Answer::Yes);
    main().mnuRestore_Click();
    EXPECT_EQ(
        shell().texts().last(),
        FailureText(QStringLiteral("Error Restoring Game Ships. mnuRestore_Click :75"),
                    graphics(QStringLiteral("ships.bm2")), QStringLiteral("permission denied")));
    EXPECT_EQ(Snapshot(game), saved);
    EXPECT_TRUE(SeenMix(*this) == mix);
    EXPECT_TRUE(main().mnuRestore.enabled);
}

TEST(BackupFolders, TwoGamesOfTheSameFolderNameHaveTheirOwnBackup) {
    ProgramFolder folder;
    const QString a = folder.addGame(1, QStringLiteral("one/Continuum"));
    const QString b = folder.addGame(2, QStringLiteral("two/Continuum"));
    TestShell shell;
    AppState app(shell, folder.path);
    app.ContinuumDir = a;
    const QString backupA = BackupFolder(app);
    app.ContinuumDir = b;
    const QString backupB = BackupFolder(app);
    EXPECT_NE(backupA, backupB);
    EXPECT_TRUE(QFileInfo(backupA).fileName().startsWith(QStringLiteral("Continuum-")));
    // The same folder spelled another way keeps its backup.
    app.ContinuumDir = folder.file(QStringLiteral("two/continuum/"));
    EXPECT_EQ(BackupFolder(app), backupB);
}

}  // namespace
}  // namespace vx::test
