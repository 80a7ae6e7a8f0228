// Save into the game: the question, the busy window, the files written, and what is left
// when a write fails.
#include "SaveHelpers.h"

#include "base/WindowsApi.h"
#include "ships/DisplayCurrent.h"

#include <QFile>

namespace vx::test {
namespace {

struct Save : CollectionFixture {
    QString graphics(const QString& name = {}) const {
        return game + QStringLiteral("/graphics/") + name;
    }
    QString set(int i, const QString& name) const {
        return folder.file(QStringLiteral("Shipsets/") + SetName(i) + u'/' + name);
    }
    void answer(Answer a) { shell().answers.push_back(a); }
    void save(const WriteStep* step = nullptr) { SaveIntoGame(main(), step); }
};

const QString kSaveQuestion = QStringLiteral(
    "Are you sure you wish to Save the displayed set?\r\nThis will replace the current set in "
    "your game.");

TEST_F(Save, AsksFirstAndNoLeavesEverythingAsItWas) {
    startWith(2, true);
    Drag(*this, 15, 0);
    Colour(*this, 3, 100, 200, 10);
    const auto before = Snapshot(folder.path);
    const auto slots = program->app.SlotAssignment;
    answer(Answer::No);
    main().cmdSave_Click();
    ASSERT_EQ(shell().messages.size(), 1u);
    EXPECT_EQ(shell().messages[0].text, kSaveQuestion);
    EXPECT_EQ(shell().messages[0].title, QStringLiteral("Save Warning"));
    EXPECT_EQ(shell().messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(Snapshot(folder.path), before);
    EXPECT_EQ(program->app.SlotAssignment, slots);
    EXPECT_TRUE(main().lblSName[0].bold);
    EXPECT_TRUE(main().lblSName[3].bold);
    EXPECT_TRUE(main().cmdSave.enabled);
    EXPECT_TRUE(main().cmdCancel.enabled);
    EXPECT_FALSE(shell().windowLog.contains(QStringLiteral("show frmWorking")));
}

TEST_F(Save, WritesTheNewShipsBandAndRollAndShowsThem) {
    startWith(2, true);
    Drag(*this, 15, 0);  // set 1's Shark onto the Warbird slot
    shell().windowLog.clear();
    std::vector<bool> enabledWhileEventsRun;
    shell().onProcessEvents = [&] { enabledWhileEventsRun.push_back(main().enabled); };
    answer(Answer::Yes);
    main().cmdSave_Click();

    EXPECT_EQ(shell().texts(), QStringList{kSaveQuestion});
    const QImage sheet = Picture(graphics(QStringLiteral("ships.bm2")));
    EXPECT_EQ(Band(sheet, 0), Band(MakeSheet(SetSeed(1)), 7));
    for (int k = 1; k < 8; ++k) EXPECT_EQ(Band(sheet, k), Band(MakeSheet(kGameSeed), k)) << k;
    EXPECT_EQ(ReadBytes(graphics(QStringLiteral("wbroll.bm2"))),
              ReadBytes(set(1, QStringLiteral("shroll.bm2"))));
    EXPECT_EQ(ReadBytes(graphics(QStringLiteral("jvroll.bm2"))), [] {
        ProgramFolder scratch;
        return ReadBytes(scratch.addGame(kGameSeed) + QStringLiteral("/graphics/jvroll.bm2"));
    }());
    EXPECT_TRUE(QDir(graphics())
                    .entryList(QDir::Files | QDir::Hidden)
                    .filter(QStringLiteral(".tmp"))
                    .isEmpty());

    // The busy window came and went; the main window took no input while events ran.
    EXPECT_EQ(shell().windowLog,
              (QStringList{QStringLiteral("show frmWorking"), QStringLiteral("hide frmWorking")}));
    EXPECT_EQ(enabledWhileEventsRun, std::vector<bool>(17, false));
    EXPECT_TRUE(main().enabled);
    // The mix is gone and the thumbnails show the game's new ships.
    EXPECT_TRUE(ShowsFrame(main().picThumbCurrent[0].image, SetSeed(1), 7, 0));
    EXPECT_EQ(program->app.SlotAssignment[0], SlotRecord{});
    EXPECT_FALSE(main().lblSName[0].bold);
    EXPECT_FALSE(main().cmdSave.enabled);
    EXPECT_FALSE(main().cmdCancel.enabled);
    EXPECT_TRUE(main().cmdSaveAs.enabled);
}

TEST_F(Save, RecolouringsOnlyRecolourTheGamesOwnBandsAndRolls) {
    startWith(1, true);
    // The Spider's roll exists only as ".bmp": the recoloured roll replaces it.
    QFile::remove(graphics(QStringLiteral("sproll.bm2")));
    const QImage bmpRoll = MakeRoll(33);
    WriteBitmap(graphics(QStringLiteral("sproll.bmp")), bmpRoll);
    const QByteArray bmpBytes = ReadBytes(graphics(QStringLiteral("sproll.bmp")));
    Colour(*this, 2, 170, 255, 0);
    Colour(*this, 6, 40, 120, 20);
    answer(Answer::Yes);
    main().cmdSave_Click();

    const QImage own = MakeSheet(kGameSeed);
    const QImage sheet = Picture(graphics(QStringLiteral("ships.bm2")));
    for (int k = 0; k < 8; ++k) {
        const QImage expected = k == 2   ? Recoloured(Band(own, 2), 170, 255, 0)
                                : k == 6 ? Recoloured(Band(own, 6), 40, 120, 20)
                                         : Band(own, k);
        EXPECT_EQ(Band(sheet, k), expected) << k;
    }
    EXPECT_NE(Band(sheet, 2), Band(own, 2));
    EXPECT_EQ(Picture(graphics(QStringLiteral("sproll.bmp"))), Recoloured(bmpRoll, 170, 255, 0));
    EXPECT_NE(ReadBytes(graphics(QStringLiteral("sproll.bmp"))), bmpBytes);
    EXPECT_FALSE(QFileInfo::exists(graphics(QStringLiteral("sproll.bm2"))));
    // The Lancaster's roll is "nwroll".
    EXPECT_EQ(Picture(graphics(QStringLiteral("nwroll.bm2"))),
              Recoloured(MakeRoll(kGameSeed), 40, 120, 20));
    EXPECT_FALSE(main().lblSName[2].bold);
    EXPECT_FALSE(main().lblSName[6].bold);
}

TEST_F(Save, ANewShipWithAColouringRecoloursTheNewShipNotTheOld) {
    startWith(2, true);
    Drag(*this, 12, 5);  // set 1's Terrier onto the Weasel slot
    Colour(*this, 5, 90, 180, 5);
    answer(Answer::Yes);
    main().cmdSave_Click();
    const QImage sheet = Picture(graphics(QStringLiteral("ships.bm2")));
    EXPECT_EQ(Band(sheet, 5), Recoloured(Band(MakeSheet(SetSeed(1)), 4), 90, 180, 5));
    EXPECT_EQ(Picture(graphics(QStringLiteral("weroll.bm2"))),
              Recoloured(MakeRoll(SetSeed(1)), 90, 180, 5));
}

// A game with both sheets: the window shows the ".bmp" one; Save composes from it and writes
// both, so the window and the game show the mix whichever they read.
TEST_F(Save, OneShipOnTwoSlotsAndBothSheetsOfTheGameTakeTheMix) {
    startWith(2, true);
    const QImage bmpSheet = MakeSheet(55);
    WriteBitmap(graphics(QStringLiteral("ships.bmp")), bmpSheet);
    DisplayCurrent(main());  // the window shows the ".bmp" sheet, as it does at start-up
    Drag(*this, 9, 3);
    Drag(*this, 9, 6);
    answer(Answer::Yes);
    main().cmdSave_Click();
    // The composed sheet starts from the sheet the window showed, the ".bmp" one.
    const QImage sheet = Picture(graphics(QStringLiteral("ships.bm2")));
    EXPECT_EQ(ReadBytes(graphics(QStringLiteral("ships.bmp"))),
              ReadBytes(graphics(QStringLiteral("ships.bm2"))));
    EXPECT_EQ(Band(sheet, 3), Band(MakeSheet(SetSeed(1)), 1));
    EXPECT_EQ(Band(sheet, 6), Band(MakeSheet(SetSeed(1)), 1));
    EXPECT_EQ(Band(sheet, 0), Band(bmpSheet, 0));
    EXPECT_EQ(Thumbnail(sheet, 3), main().picThumbCurrent[3].image) << "the window shows it";
    const QByteArray roll = ReadBytes(set(1, QStringLiteral("jvroll.bm2")));
    EXPECT_EQ(ReadBytes(graphics(QStringLiteral("lvroll.bm2"))), roll);
    EXPECT_EQ(ReadBytes(graphics(QStringLiteral("nwroll.bm2"))), roll);
}

// A game whose sheet and rolls are ".bmp" files of another letter case: Save writes those,
// makes no ".bm2" beside them, the window shows what was saved, and Restore Game Ships puts
// the ".bmp" files back.
TEST_F(Save, ABmpGameIsSavedIntoItsOwnFilesAndRestored) {
    startWith(2, true);
    for (const QString& name :
         {QStringLiteral("ships"), QStringLiteral("jvroll"), QStringLiteral("wbroll")})
        ASSERT_TRUE(QFile::rename(graphics(name + QStringLiteral(".bm2")),
                                  graphics(name.toUpper() + QStringLiteral(".Bmp"))));
    DisplayCurrent(main());
    const auto original = Snapshot(game);
    Drag(*this, 9, 0);  // set 1's Javelin onto the Warbird
    Colour(*this, 1, 60, 150, 0);
    answer(Answer::Yes);
    main().cmdSave_Click();
    ASSERT_FALSE(main().cmdCancel.enabled) << shell().texts().join(u'|').toStdString();
    const QStringList files = QDir(graphics()).entryList(QDir::Files, QDir::Name);
    EXPECT_FALSE(files.contains(QStringLiteral("ships.bm2"), Qt::CaseInsensitive));
    EXPECT_FALSE(files.contains(QStringLiteral("wbroll.bm2"), Qt::CaseInsensitive));
    EXPECT_FALSE(files.contains(QStringLiteral("jvroll.bm2"), Qt::CaseInsensitive));
    const QImage sheet = Picture(graphics(QStringLiteral("SHIPS.Bmp")));
    EXPECT_EQ(Band(sheet, 0), Band(MakeSheet(SetSeed(1)), 1));
    EXPECT_EQ(Band(sheet, 1), Recoloured(Band(MakeSheet(kGameSeed), 1), 60, 150, 0));
    EXPECT_EQ(ReadBytes(graphics(QStringLiteral("WBROLL.Bmp"))),
              ReadBytes(set(1, QStringLiteral("jvroll.bm2"))));
    EXPECT_EQ(Picture(graphics(QStringLiteral("JVROLL.Bmp"))),
              Recoloured(MakeRoll(kGameSeed), 60, 150, 0));
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(main().picThumbCurrent[static_cast<size_t>(k)].image, Thumbnail(sheet, k));

    EXPECT_EQ(main().lblStatus.caption, QStringLiteral("Saved 2 ships into ") + DisplayPath(game));
    const int boxes = static_cast<int>(shell().messages.size());
    shell().answers.push_back(Answer::Yes);
    main().mnuRestore_Click();
    EXPECT_EQ(Snapshot(game), original);
    EXPECT_TRUE(ShowsFrame(main().picThumbCurrent[0].image, kGameSeed, 0, 0));
    EXPECT_EQ(main().lblStatus.caption,
              QStringLiteral("Restored the game's own ships into ") + DisplayPath(game));
    EXPECT_EQ(static_cast<int>(shell().messages.size()), boxes + 1) << "only the question";
}

TEST_F(Save, ReplacesAFileOfAnotherSpellingAndKeepsItsNameAndMode) {
    startWith(1, true);
    // Made anew under the other spelling (Wine renames no file to another case of its name).
    const QByteArray sheet = ReadBytes(graphics(QStringLiteral("ships.bm2")));
    ASSERT_TRUE(QFile::remove(graphics(QStringLiteral("ships.bm2"))));
    WriteBytes(graphics(QStringLiteral("SHIPS.BM2")), sheet);
    ASSERT_TRUE(QFile::setPermissions(graphics(QStringLiteral("SHIPS.BM2")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    Drag(*this, 1, 1);
    answer(Answer::Yes);
    main().cmdSave_Click();
    const QStringList sheets = QDir(graphics()).entryList({QStringLiteral("ships.*")}, QDir::Files);
    EXPECT_EQ(sheets, QStringList{QStringLiteral("SHIPS.BM2")});
    EXPECT_EQ(Band(Picture(graphics(QStringLiteral("SHIPS.BM2"))), 1),
              Band(MakeSheet(SetSeed(0)), 1));
#ifdef _WIN32
    // Windows has no mode bits: the file is still writable, not read-only.
    EXPECT_TRUE(QFile::permissions(graphics(QStringLiteral("SHIPS.BM2"))) & QFile::WriteOwner);
#else
    EXPECT_EQ(
        QFile::permissions(graphics(QStringLiteral("SHIPS.BM2"))) & QFile::Permissions(0x7077),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
#endif
}

// The game running holds its sheet open: the save tells the player the sheet is in use, the
// sheet keeps its bytes and the program goes on; once the game lets go, the same mix saves.
TEST_F(Save, ASheetTheRunningGameHoldsOpenIsToldInUse) {
#ifdef _WIN32
    startWith(1, true);
    Drag(*this, 1, 1);
    const QString sheet = graphics(QStringLiteral("ships.bm2"));
    const QByteArray before = ReadBytes(sheet);
    // Held open as a program that lets no other one share it.
    const HANDLE held =
        ::CreateFileW(QDir::toNativeSeparators(sheet).toStdWString().c_str(), GENERIC_READ, 0,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    answer(Answer::Yes);
    main().cmdSave_Click();
    ::CloseHandle(held);
    EXPECT_EQ(shell().texts().last(),
              FailureText(QStringLiteral("Error Saving into Current. cmdSave_Click :70"), sheet,
                          QStringLiteral("in use by another program")));
    EXPECT_EQ(ReadBytes(sheet), before);
    answer(Answer::Yes);
    main().cmdSave_Click();
    EXPECT_EQ(Band(Picture(sheet), 1), Band(MakeSheet(SetSeed(0)), 1));
#else
    GTEST_SKIP() << "Linux replaces a file whatever other programs hold it open";
#endif
}

// A read-only game file: the save is refused with the file and the reason, the game stays as
// it was, and the program goes on with the mix as it was, the busy window gone.
TEST_F(Save, AReadOnlyGameFileIsRefusedBeforeAnythingIsReplaced) {
    startWith(1, true);
    Drag(*this, 0, 0);
    Drag(*this, 2, 2);
    Colour(*this, 5, 30, 150, 0);
    ASSERT_TRUE(QFile::setPermissions(graphics(QStringLiteral("sproll.bm2")), QFile::ReadOwner));
    const auto before = Snapshot(game);
    const MixSeen mix = SeenMix(*this);
    answer(Answer::Yes);
    shell().windowLog.clear();
    main().cmdSave_Click();
    EXPECT_EQ(
        shell().texts().last(),
        FailureText(QStringLiteral("Error Saving into Current. cmdSave_Click :75"),
                    graphics(QStringLiteral("sproll.bm2")), QStringLiteral("permission denied")));
    EXPECT_EQ(Snapshot(game), before);
    EXPECT_TRUE(SeenMix(*this) == mix) << "the mix is kept as it was";
    EXPECT_EQ(shell().windowLog,
              (QStringList{QStringLiteral("show frmWorking"), QStringLiteral("hide frmWorking")}));
    // Once the file may be written again, the same mix saves.
    ASSERT_TRUE(QFile::setPermissions(graphics(QStringLiteral("sproll.bm2")),
                                      QFile::ReadOwner | QFile::WriteOwner));
    answer(Answer::Yes);
    main().cmdSave_Click();
    EXPECT_EQ(Band(Picture(graphics(QStringLiteral("ships.bm2"))), 2),
              Band(MakeSheet(SetSeed(0)), 2));
    EXPECT_FALSE(main().cmdCancel.enabled);
    EXPECT_EQ(main().lblStatus.caption, QStringLiteral("Saved 3 ships into ") + DisplayPath(game));
}

TEST_F(Save, ARollSourceGoneIsToldAndLeavesTheGameAsItWas) {
    startWith(2, true);
    Drag(*this, 15, 0);
    Drag(*this, 9, 1);
    ASSERT_TRUE(QFile::remove(set(1, QStringLiteral("shroll.bm2"))));
    const auto before = Snapshot(folder.path);
    const MixSeen mix = SeenMix(*this);
    answer(Answer::Yes);
    main().cmdSave_Click();
    EXPECT_TRUE(SeenMix(*this) == mix);
    const QStringList texts = shell().texts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("File Not Found "))) << texts[1].toStdString();
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral("shroll.bm2/.bmp [BMPorBM2Full]")));
    EXPECT_EQ(texts[2], QStringLiteral("Error Saving into Current. cmdSave_Click :53"));
    EXPECT_EQ(Snapshot(folder.path), before);
}

// A write that fails, or comes up short, at each of the outputs in turn (backup copies,
// manifest, sheet, rolls): every game file stays byte for byte as it was, no temporary file
// stays anywhere, and the player is told 61.
TEST(SaveFaults, AFailedWriteAtAnyOutputLeavesTheGameAsItWas) {
    for (const bool shortWrite : {false, true}) {
        for (int failAt = 0;; ++failAt) {
            SCOPED_TRACE(testing::Message() << "write " << failAt << (shortWrite ? " short" : ""));
            World w;
            w.startWith(2, true);
            Drag(w, 15, 0);
            Drag(w, 10, 6);
            Colour(w, 6, 30, 200, 3);
            Colour(w, 1, 200, 90, 0);
            const auto before = Snapshot(w.folder.path);
            w.shell().answers.push_back(Answer::Yes);
            FailingStep step(failAt, shortWrite);
            const MixSeen mix = SeenMix(w);
            SaveIntoGame(w.main(), &step);
            if (w.main().cmdCancel.enabled) {
                ASSERT_FALSE(w.shell().texts().isEmpty());
                const QStringList lines = w.shell().texts().last().split(QStringLiteral("\r\n"));
                ASSERT_EQ(lines.size(), 2);
                EXPECT_EQ(lines[0], QStringLiteral("Error Saving into Current. cmdSave_Click :61"));
                EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": disk full")))
                    << lines[1].toStdString();
                EXPECT_TRUE(SeenMix(w) == mix);
                const auto after = Snapshot(w.folder.path);
                for (const auto& [path, bytes] : before)
                    EXPECT_EQ(after.count(path) ? after.at(path) : QByteArray("missing"), bytes)
                        << path.toStdString();
                for (const auto& [path, bytes] : after)
                    EXPECT_TRUE(before.count(path) || path.startsWith(QStringLiteral("Backups/")))
                        << "left behind: " << path.toStdString();
                EXPECT_EQ(TemporaryFiles(w.folder.path), QStringList());
                continue;
            }
            // The save got through: every write was tried once, the last one included.
            EXPECT_EQ(failAt, step.calls) << "the save finished although a write failed";
            EXPECT_EQ(failAt, 4 + 1 + 1 + 3);  // 4 backup copies, the manifest, sheet, 3 rolls
            break;
        }
    }
}

}  // namespace
}  // namespace vx::test
