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

// Names refused before anything is created, and names of folders that exist: each is told
// with the reason that holds, and the name box opens again holding what was typed; Cancel there
// ends Save As with nothing created and the mix pending.
TEST_F(SaveAsTest, NamesThatCannotBeASetAreRefusedAndCreateNothing) {
    startWith(2, true);
    Drag(*this, 9, 0);
    const auto before = Snapshot(folder.path);
    const QStringList beforeFolders = QDir(folder.file(QStringLiteral("Shipsets")))
                                          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString exists = QStringLiteral("Error : Folder Exists");
    const QString invalid = QStringLiteral("Error : Invalid Name");
    const auto because = [](const char* reason) {
        return QStringLiteral("Invalid Folder Name. ") + QString::fromLatin1(reason);
    };
    const QString device = QStringLiteral(
        " is a device name that Windows reserves, alone or "
        "before a dot.");
    struct Case {
        QString name;
        QString title;
        QString text;
    };
    const Case cases[] = {
        {QStringLiteral("a/b"), invalid, kInvalid},
        {QStringLiteral("a\\b"), invalid, kInvalid},
        {QStringLiteral("../escape"), invalid, kInvalid},
        {QStringLiteral("a:b"), invalid, kInvalid},
        {QStringLiteral("a?b"), invalid, kInvalid},
        {QStringLiteral("a*b"), invalid, kInvalid},
        {QStringLiteral("a<b"), invalid, kInvalid},
        {QStringLiteral("a>b"), invalid, kInvalid},
        {QStringLiteral("a|b"), invalid, kInvalid},
        {QStringLiteral("a\"b"), invalid, kInvalid + u'"'},
        {QStringLiteral("a\tb"), invalid,
         because("Folder names cannot contain tabs, line breaks or other control characters.")},
        {QStringLiteral("name."), invalid, because("Folder names cannot end with a dot.")},
        {QStringLiteral("trail "), invalid, because("Folder names cannot end with a space.")},
        {QStringLiteral("   "), invalid, because("A folder name needs more than spaces.")},
        {QStringLiteral("con"), invalid, QStringLiteral("Invalid Folder Name. CON") + device},
        {QStringLiteral("nul"), invalid, QStringLiteral("Invalid Folder Name. NUL") + device},
        {QStringLiteral("CON.txt"), invalid, QStringLiteral("Invalid Folder Name. CON") + device},
        {QStringLiteral("COM1"), invalid, QStringLiteral("Invalid Folder Name. COM1") + device},
        {QStringLiteral("lpt9.bmp"), invalid, QStringLiteral("Invalid Folder Name. LPT9") + device},
        {QString(256, u'x'), invalid,
         because("The name has 256 characters; folder names can have at most 255.")},
        {QString(300, u'x'), invalid,
         because("The name has 300 characters; folder names can have at most 255.")},
        {QString(128, QChar(0x00e4)), invalid,
         because("The name takes 256 bytes on disk; folder names can take at most 255.")},
        {QStringLiteral(".hidden"), invalid,
         because(
             "Folder names cannot start with a dot: the collection does not show such folders.")},
        {QStringLiteral("."), exists, QStringLiteral("Folder [.] allready Exists")},
        {QStringLiteral(".."), exists, QStringLiteral("Folder [..] allready Exists")},
        {QStringLiteral("set0"), exists, QStringLiteral("Folder [set0] allready Exists")},
        {QStringLiteral("SET1"), exists, QStringLiteral("Folder [SET1] allready Exists")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        shell().messages.clear();
        shell().inputs.push_back(c.name);
        shell().inputs.push_back(QString());  // Cancel in the box that opens again
        SaveAs(main());
        ASSERT_EQ(shell().messages.size(), 3u);
        EXPECT_EQ(shell().messages[0].typed, QString()) << "the first box opens empty";
        EXPECT_EQ(shell().messages[1].text, c.text);
        EXPECT_EQ(shell().messages[1].title, c.title);
        EXPECT_EQ(shell().messages[2].text, QStringLiteral("Enter A Name for the New Shipset"));
        EXPECT_EQ(shell().messages[2].title, QStringLiteral("ShipSet Name"));
        EXPECT_EQ(shell().messages[2].typed, c.name) << "opens again with what was typed";
        EXPECT_EQ(Snapshot(folder.path), before);
        EXPECT_EQ(QDir(folder.file(QStringLiteral("Shipsets")))
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  beforeFolders);
        EXPECT_EQ(program->app.SlotAssignment[0], (SlotRecord{1, 1, 0, 0, 0}));
        EXPECT_TRUE(main().cmdCancel.enabled);
        EXPECT_TRUE(main().enabled);
    }
}

// A refused name mended in the box that opened again is saved under the mended name, after as
// many refusals as it takes.
TEST_F(SaveAsTest, ARefusedNameMendedInTheBoxIsSaved) {
    startWith(2, true);
    Drag(*this, 9, 0);
    for (const char* typed : {"name.", "Set0", "name"})
        shell().inputs.push_back(QString::fromLatin1(typed));
    shell().windowLog.clear();
    SaveAs(main());
    QStringList boxes;  // what each name box held when it opened
    for (const ShownMessage& shown : shell().messages)
        if (shown.title == u"ShipSet Name") boxes << shown.typed;
    EXPECT_EQ(boxes, (QStringList{QString(), QStringLiteral("name."), QStringLiteral("Set0")}));
    EXPECT_EQ(main().lblStatus.caption, QStringLiteral("ShipSet saved into collection as [name]"));
    EXPECT_EQ(QDir(newSet(QStringLiteral("name"))).entryList(QDir::Files).size(), 9);
    // No folder "name." was made (Windows would find "name" under that name too).
    EXPECT_FALSE(QDir(QFileInfo(newSet(QStringLiteral("name"))).path())
                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                     .contains(QStringLiteral("name.")));
    EXPECT_EQ(shell().windowLog,
              (QStringList{QStringLiteral("show frmWorking"), QStringLiteral("hide frmWorking")}))
        << "the busy window shows only while the set is written";
}

// After Save As the collection pages to the new set, as adding sets does: it shows as far up
// as the list allows.
TEST_F(SaveAsTest, ThePageMovesToTheNewSet) {
    startWith(20, true);
    ASSERT_EQ(main().PageOffset, 0);
    Drag(*this, 9, 0);  // Set1's Javelin on the Warbird slot
    saveAs(QStringLiteral("Set15b"));
    // Set0, Set1, Set10 ... Set15, then Set15b at index 8.
    ASSERT_EQ(main().CollectionNames.indexOf(QStringLiteral("Set15b")), 8);
    EXPECT_EQ(main().PageOffset, 8);
    EXPECT_EQ(main().lblCollName[0].caption, QStringLiteral("Set15b"));
    EXPECT_TRUE(ShowsFrame(main().picShipColl[0].image, SetSeed(1), 1, 0));
    for (int k = 1; k < 8; ++k)
        EXPECT_TRUE(ShowsFrame(main().picShipColl[static_cast<size_t>(k)].image, kGameSeed, k, 0));

    // Near the end of the list the page stops at the last full page.
    saveAs(QStringLiteral("ZZ Last"));
    EXPECT_EQ(main().CollectionNames.last(), QStringLiteral("ZZ Last"));
    EXPECT_EQ(main().PageOffset, main().CollectionCount - 8);
    EXPECT_EQ(main().lblCollName[7].caption, QStringLiteral("ZZ Last"));
}

// The name rule asks whether a folder of that name exists before it judges the name, as adding
// sets does; a file of that name is no folder and ends the program when the folder is made.
TEST_F(SaveAsTest, ExistingEntriesOfTheNameAreJudgedBeforeTheName) {
    startWith(2, true);
    Drag(*this, 9, 0);
    ASSERT_TRUE(QDir(folder.file(QStringLiteral("Shipsets"))).mkdir(QStringLiteral(".Hidden")));
    saveAs(QStringLiteral(".hidden"));
    ASSERT_EQ(shell().messages.size(), 3u);  // the name box opens again; Cancel
    EXPECT_EQ(shell().messages[1].text, QStringLiteral("Folder [.hidden] allready Exists"));
    EXPECT_EQ(shell().messages[1].title, QStringLiteral("Error : Folder Exists"));
    EXPECT_TRUE(main().cmdCancel.enabled);

    shell().messages.clear();
    WriteBytes(folder.file(QStringLiteral("Shipsets/Notes")), QByteArrayLiteral("not a set"));
    saveAs(QStringLiteral("notes"));
    EXPECT_EQ(shell().texts().last(), QStringLiteral("Unhandled Error SaveAs_Click() :58"));
    EXPECT_TRUE(main().cmdCancel.enabled) << "the mix stays pending";
    EXPECT_EQ(ReadBytes(folder.file(QStringLiteral("Shipsets/Notes"))), "not a set");
}

TEST_F(SaveAsTest, AnUnchangedSetIsACopyOfTheGamesSetAndShowsInTheCollection) {
    startWith(2, true);
    const auto gameBefore = Snapshot(game);
    shell().windowLog.clear();
    saveAs(QStringLiteral("Copy"));
    EXPECT_EQ(main().lblStatus.caption, QStringLiteral("ShipSet saved into collection as [Copy]"));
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
    EXPECT_EQ(main().lblStatus.caption, QStringLiteral("ShipSet saved into collection as [First]"));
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
            const MixSeen mix = SeenMix(w);
            SaveAs(w.main(), &step);
            if (w.main().cmdCancel.enabled) {
                const QStringList lines = w.shell().texts().last().split(QStringLiteral("\r\n"));
                ASSERT_EQ(lines.size(), 2);
                EXPECT_EQ(lines[0],
                          QStringLiteral("Error Saving Set into Collection. Sub SaveSetAs() :61"));
                EXPECT_TRUE(lines[1].startsWith(
                                DisplayPath(w.folder.file(QStringLiteral("Shipsets/Broken/")))) &&
                            lines[1].endsWith(": disk full"))
                    << lines[1].toStdString();
                EXPECT_TRUE(SeenMix(w) == mix);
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
