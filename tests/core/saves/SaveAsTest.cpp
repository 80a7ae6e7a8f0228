// Save As into the collection: the name, the new set folder and what is left when it fails.
#include "SaveHelpers.h"

#include <QFile>

namespace vx::test {
namespace {

struct SaveAsFixture : CollectionFixture {
    QString newSet(const QString& name, const QString& file = {}) const {
        return folder.file(QStringLiteral("Shipsets/") + name + (file.isEmpty() ? "" : "/") + file);
    }
    void saveAs(const QString& name, const WriteStep* step = nullptr) {
        shell().inputs.push_back(name);
        SaveAs(main(), step);
    }
};
using SaveAsTest = SaveAsFixture;

const QString kInvalid = QStringLiteral(
    "Invalid Folder Name. Folder names cannot contain special characters. /\\:?*<>|");

TEST_F(SaveAsTest, AsksForTheNameAndEmptyOrCancelChangesNothing) {
    startWith(2, true);
    Drag(*this, 9, 0);
    const auto before = Snapshot(folder.path);
    shell().windowLog.clear();
    main().cmdSaveAs_Click();  // Cancel gives an empty text
    ASSERT_EQ(shell().messages.size(), 1u);
    EXPECT_EQ(shell().messages[0].text, QStringLiteral("Enter A Name for the New Shipset"));
    EXPECT_EQ(shell().messages[0].title, QStringLiteral("ShipSet Name"));
    EXPECT_EQ(Snapshot(folder.path), before);
    EXPECT_EQ(program->app.SlotAssignment[0], (SlotRecord{1, 1, 0, 0, 0}));
    EXPECT_TRUE(main().cmdCancel.enabled);
    EXPECT_TRUE(shell().windowLog.isEmpty());
}

// Names refused before anything is created, and names of folders that exist.
TEST_F(SaveAsTest, NamesThatCannotBeASetAreRefusedAndCreateNothing) {
    startWith(2, true);
    Drag(*this, 9, 0);
    const auto before = Snapshot(folder.path);
    const QStringList beforeFolders = QDir(folder.file(QStringLiteral("Shipsets")))
                                          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    struct Case {
        QString name;
        bool exists;  // "Folder exists" rather than "invalid name"
    };
    const Case cases[] = {
        {QStringLiteral("a/b"), false},       {QStringLiteral("a\\b"), false},
        {QStringLiteral("../escape"), false}, {QStringLiteral("a:b"), false},
        {QStringLiteral("a?b"), false},       {QStringLiteral("a*b"), false},
        {QStringLiteral("a<b"), false},       {QStringLiteral("a>b"), false},
        {QStringLiteral("a|b"), false},       {QStringLiteral("a\"b"), false},
        {QStringLiteral("a\tb"), false},      {QStringLiteral("abc."), false},
        {QStringLiteral("abc "), false},      {QStringLiteral("CON"), false},
        {QStringLiteral("nul"), false},       {QStringLiteral("con.txt"), false},
        {QStringLiteral("COM1"), false},      {QStringLiteral("lpt9.bmp"), false},
        {QString(256, u'x'), false},          {QStringLiteral("."), true},
        {QStringLiteral(".."), true},         {QStringLiteral("set0"), true},
        {QStringLiteral("SET1"), true},       {QStringLiteral(".hidden"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        shell().messages.clear();
        saveAs(c.name);
        ASSERT_EQ(shell().messages.size(), 2u);
        if (c.exists) {
            EXPECT_EQ(shell().messages[1].text,
                      QStringLiteral("Folder [") + c.name + QStringLiteral("] allready Exists"));
            EXPECT_EQ(shell().messages[1].title, QStringLiteral("Error : Folder Exists"));
        } else {
            EXPECT_EQ(shell().messages[1].text, kInvalid);
            EXPECT_EQ(shell().messages[1].title, QStringLiteral("Error : Invalid Name"));
        }
        EXPECT_EQ(Snapshot(folder.path), before);
        EXPECT_EQ(QDir(folder.file(QStringLiteral("Shipsets")))
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  beforeFolders);
        EXPECT_EQ(program->app.SlotAssignment[0], (SlotRecord{1, 1, 0, 0, 0}));
        EXPECT_TRUE(main().enabled);
    }
}

// The name rule asks whether a folder of that name exists before it judges the name, as adding
// sets does; a file of that name is no folder and ends the program when the folder is made.
TEST_F(SaveAsTest, ExistingEntriesOfTheNameAreJudgedBeforeTheName) {
    startWith(2, true);
    Drag(*this, 9, 0);
    ASSERT_TRUE(QDir(folder.file(QStringLiteral("Shipsets"))).mkdir(QStringLiteral(".Hidden")));
    saveAs(QStringLiteral(".hidden"));
    ASSERT_EQ(shell().messages.size(), 2u);
    EXPECT_EQ(shell().messages[1].text, QStringLiteral("Folder [.hidden] allready Exists"));
    EXPECT_EQ(shell().messages[1].title, QStringLiteral("Error : Folder Exists"));
    EXPECT_TRUE(main().cmdCancel.enabled);

    shell().messages.clear();
    WriteBytes(folder.file(QStringLiteral("Shipsets/Notes")), QByteArrayLiteral("not a set"));
    EXPECT_THROW(saveAs(QStringLiteral("notes")), ProgramEnded);
    EXPECT_EQ(shell().texts().last(), QStringLiteral("Unhandled Error SaveAs_Click() :58"));
    EXPECT_EQ(ReadBytes(folder.file(QStringLiteral("Shipsets/Notes"))), "not a set");
}

TEST_F(SaveAsTest, AnUnchangedSetIsACopyOfTheGamesSetAndShowsInTheCollection) {
    startWith(2, true);
    const auto gameBefore = Snapshot(game);
    shell().windowLog.clear();
    saveAs(QStringLiteral("Copy"));
    EXPECT_EQ(shell().texts().last(), QStringLiteral("ShipSet saved into collection as [Copy]"));
    EXPECT_EQ(Picture(newSet(QStringLiteral("Copy"), QStringLiteral("Ships.bmp"))),
              MakeSheet(kGameSeed));
    for (const QString& roll : kRollNames)
        EXPECT_EQ(ReadBytes(newSet(QStringLiteral("Copy"), roll + QStringLiteral(".bmp"))),
                  ReadBytes(game + QStringLiteral("/graphics/") + roll + QStringLiteral(".bm2")))
            << roll.toStdString();
    EXPECT_EQ(QDir(newSet(QStringLiteral("Copy"))).entryList(QDir::Files).size(), 9);
    EXPECT_EQ(Snapshot(game), gameBefore);
    // "Copy" sorts before "Set0": the collection's first row shows it.
    EXPECT_EQ(main().CollectionNames.first(), QStringLiteral("Copy"));
    EXPECT_TRUE(rowShows(0, kGameSeed));
    EXPECT_FALSE(main().cmdSave.enabled);
    EXPECT_FALSE(main().cmdCancel.enabled);
    EXPECT_TRUE(main().cmdSaveAs.enabled);
    EXPECT_EQ(shell().windowLog,
              (QStringList{QStringLiteral("show frmWorking"), QStringLiteral("hide frmWorking")}));
}

TEST_F(SaveAsTest, ASharkOnTheWarbirdSlotIsStoredAsWbrollAndColouringsApply) {
    startWith(2, true);
    Drag(*this, 15, 0);
    Colour(*this, 4, 60, 230, 8);
    const auto gameBefore = Snapshot(game);
    saveAs(QStringLiteral("Zmix"));
    const QString set1 = folder.file(QStringLiteral("Shipsets/") + SetName(1));
    EXPECT_EQ(ReadBytes(newSet(QStringLiteral("Zmix"), QStringLiteral("wbroll.bmp"))),
              ReadBytes(set1 + QStringLiteral("/shroll.bm2")));
    const QImage sheet = Picture(newSet(QStringLiteral("Zmix"), QStringLiteral("Ships.bmp")));
    EXPECT_EQ(Band(sheet, 0), Band(MakeSheet(SetSeed(1)), 7));
    EXPECT_EQ(Band(sheet, 4), Recoloured(Band(MakeSheet(kGameSeed), 4), 60, 230, 8));
    EXPECT_EQ(Picture(newSet(QStringLiteral("Zmix"), QStringLiteral("teroll.bmp"))),
              Recoloured(MakeRoll(kGameSeed), 60, 230, 8));
    EXPECT_EQ(Snapshot(game), gameBefore);
    // Save As touches no label itself; ResetSlots afterwards leaves all normal.
    EXPECT_FALSE(main().lblSName[0].bold);
}

TEST_F(SaveAsTest, AMissingCollectionFolderIsCreatedFirst) {
    startWith(0, true);
    ASSERT_FALSE(QDir(folder.file(QStringLiteral("Shipsets"))).exists());
    saveAs(QStringLiteral("First"));
    EXPECT_EQ(shell().texts().last(), QStringLiteral("ShipSet saved into collection as [First]"));
    EXPECT_EQ(QDir(newSet(QStringLiteral("First"))).entryList(QDir::Files).size(), 9);
    EXPECT_EQ(main().CollectionNames, QStringList{QStringLiteral("First")});
}

TEST_F(SaveAsTest, WithoutAGameAWholeCollectionSetIsStored) {
    startWith(2, false);
    main().cmdAll_Click(1);
    saveAs(QStringLiteral("Again"));
    EXPECT_EQ(Picture(newSet(QStringLiteral("Again"), QStringLiteral("Ships.bmp"))),
              MakeSheet(SetSeed(1)));
    EXPECT_FALSE(main().cmdSaveAs.enabled);
    EXPECT_TRUE(IsBlack(main().picThumbCurrent[0].image));
}

// A write failing at each of the nine files in turn: no set folder stays, nothing else in the
// program's folder changes, and the player is told 61.
TEST(SaveAsFaults, AFailedWriteLeavesNoFolder) {
    for (const bool shortWrite : {false, true}) {
        for (int failAt = 0;; ++failAt) {
            SCOPED_TRACE(testing::Message() << "write " << failAt << (shortWrite ? " short" : ""));
            World w;
            w.startWith(2, true);
            Drag(w, 15, 0);
            Colour(w, 2, 30, 200, 3);
            const auto before = Snapshot(w.folder.path);
            w.shell().inputs.push_back(QStringLiteral("Broken"));
            FailingStep step(failAt, shortWrite);
            try {
                SaveAs(w.main(), &step);
            } catch (const ProgramEnded&) {
                EXPECT_EQ(w.shell().texts().last(),
                          QStringLiteral("Error Saving Set into Collection. Sub SaveSetAs() :61"));
                EXPECT_FALSE(QFileInfo::exists(w.folder.file(QStringLiteral("Shipsets/Broken"))));
                EXPECT_EQ(Snapshot(w.folder.path), before);
                continue;
            }
            EXPECT_EQ(failAt, 9);
            EXPECT_EQ(step.calls, 9);
            break;
        }
    }
}

}  // namespace
}  // namespace vx::test
