/*
 * Sets are written into a temporary program folder, and the tests check what the scan accepts,
 * reports and shows. The CheckDir tests start the program before adding any set, then call
 * CheckDir on one set at a time, so every reported line belongs to that call. The LoadCollection
 * tests work the other way round: the sets must be on disk before start(), because start-up does
 * the scan and fills the window. Problems with a single set go to a list of text lines, and
 * message boxes are expected only when the listing itself fails.
 */
#include "BitmapSamples.h"
#include "Fixtures.h"
#include "base/BitmapCodec.h"
#include "base/ShipTables.h"
#include "collection/CheckDir.h"
#include "collection/LoadCollection.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QFile>

#include <vector>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// The eight roll names in ship order.
const QStringList kRolls(kRollNames.begin(), kRollNames.end());

class CheckDirTest : public ::testing::Test {
protected:
    // Declared before program, whose initialiser uses it: members are built in declaration order.
    ProgramFolder folder;
    Program program{folder};
    // A fatal failure here keeps the test body from running against a program that did not start.
    void SetUp() override { ASSERT_TRUE(program.start()); }
    // What a check told: the set's line of the problems window; and no box.
    QStringList problems;
    // Both records are cleared first, so a second check within one test sees only its own lines.
    // The result and the lines are judged separately, because an accepted set can also leave a
    // line, as when flat rolls were written for it.
    bool check(const QString& name) {
        program.shell.messages.clear();
        problems.clear();
        const bool valid = CheckDir(program.main, name, problems);
        // An EXPECT and not an ASSERT, which cannot be used in a function that returns a value.
        EXPECT_TRUE(program.shell.messages.empty())
            << program.shell.texts().join(u'|').toStdString();
        return valid;
    }
    QString setFile(const QString& set, const QString& file) const {
        return folder.file(QStringLiteral("Shipsets/") + set + u'/' + file);
    }
};

TEST_F(CheckDirTest, AcceptsCompleteSetsWhateverTheExtensionsAndCase) {
    folder.addSet(QStringLiteral("Mixed"), 1,
                  {true, QStringLiteral(".bmp"), QStringLiteral(".bm2")});
    folder.addSet(QStringLiteral("Upper"), 2,
                  {true, QStringLiteral(".BMP"), QStringLiteral(".BM2")});
    EXPECT_TRUE(check(QStringLiteral("Mixed")));
    // The folder is "Upper": the set is found although the name given differs in case.
    EXPECT_TRUE(check(QStringLiteral("upper")));
    EXPECT_TRUE(problems.empty()) << problems.join(u'|').toStdString();
}

TEST_F(CheckDirTest, RefusesWithOneLineNamingTheProblem) {
    struct Case {
        const char* name;
        // Runs on a set that was complete until then, so the damage is the only reason for a
        // refusal. Each case has a set name of its own and cannot disturb the others.
        std::function<void(const QString&)> damage;  // given the set folder
        QString message;
    };
    const Case cases[] = {
        {"NoSheet", [](const QString& f) { QFile::remove(f + QStringLiteral("/ships.bm2")); },
         QStringLiteral("NoSheet: no ships picture (ships.bm2 or ships.bmp)")},
        {"BadBm2",
         [](const QString& f) {
             // One pixel too wide, next to a ships.bmp of the right size: the .bm2 is the one
             // judged, and a good .bmp does not make up for it.
             WriteBitmap(f + QStringLiteral("/ships.bm2"), MakeSheet(1, 361, 1152));
             WriteBitmap(f + QStringLiteral("/ships.bmp"), MakeSheet(1));
         },
         QStringLiteral("BadBm2: ships picture 361 x 1152, needs 360 x 1152")},
        {"Sideways",
         [](const QString& f) {
             // Width and height exchanged give the same number of pixels, so only a check of each
             // side can refuse this sheet.
             WriteBitmap(f + QStringLiteral("/ships.bm2"), MakeSheet(1, 1152, 360));
         },
         QStringLiteral("Sideways: ships picture 1152 x 360, needs 360 x 1152")},
        {"ShortRoll",
         [](const QString& f) {
             // The good .bm2 has to go first, or the short .bmp would not be the picture examined.
             // A roll is ten bands of 144 rows, 1440 in all; 1152 rows are only eight.
             QFile::remove(f + QStringLiteral("/weroll.bm2"));
             WriteBitmap(f + QStringLiteral("/weroll.bmp"), MakeRoll(1, 360, 1152));
         },
         QStringLiteral("ShortRoll: weroll picture 360 x 1152, needs 360 x 1440")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        c.damage(folder.addSet(name, 3));
        // Listed after the damage, so the comparison below shows that a refused set neither gains
        // nor loses a file. Only names are compared, not contents.
        const QStringList before =
            QDir(folder.file(QStringLiteral("Shipsets/") + name)).entryList(QDir::Files);
        EXPECT_FALSE(check(name));
        EXPECT_EQ(problems, QStringList{c.message});
        EXPECT_EQ(QDir(folder.file(QStringLiteral("Shipsets/") + name)).entryList(QDir::Files),
                  before);
    }
}

TEST_F(CheckDirTest, MissingRollsAreWrittenAsFlatRolls) {
    folder.addSet(QStringLiteral("Bare"), 6, {false, QStringLiteral(".bm2"), {}});
    EXPECT_TRUE(check(QStringLiteral("Bare")));
    // The set is accepted and still leaves a line: this one is a note, not a refusal.
    EXPECT_EQ(
        problems,
        QStringList{QStringLiteral("Bare: no rolls: flat rolls were written for all eight ships")});
    for (int s = 0; s < 8; ++s) {
        const QImage roll =
            LoadPicture(setFile(QStringLiteral("Bare"), kRolls[s] + QStringLiteral(".bmp")));
        EXPECT_EQ(roll, FlatRoll(MakeSheet(6), s)) << s;
    }
    // The Lancaster's roll: rows 864 to 1007 of the sheet, ten times.
    const QImage nwroll =
        LoadPicture(setFile(QStringLiteral("Bare"), QStringLiteral("nwroll.bmp")));
    // Row 1296 is 9 x 144, the start of the tenth and last copy; row 864 is 6 x 144, the band of
    // the ship with index 6.
    EXPECT_EQ(nwroll.copy(0, 1296, 360, 144), MakeSheet(6).copy(0, 864, 360, 144));

    // The next scan finds them and says nothing.
    EXPECT_TRUE(check(QStringLiteral("Bare")));
    EXPECT_TRUE(problems.empty());
}

TEST_F(CheckDirTest, RollsAfterAWrongSizeOneAreNotExamined) {
    const QString f =
        folder.addSet(QStringLiteral("Partial"), 2, {false, QStringLiteral(".bmp"), {}});
    WriteBitmap(f + QStringLiteral("/weroll.bmp"), MakeRoll(2, 360, 1152));
    EXPECT_FALSE(check(QStringLiteral("Partial")));
    // Rolls are taken in the order of kRolls. The five before weroll are missing and get flat
    // rolls, then weroll's size ends the check. Both findings share one line, parted by a
    // semicolon.
    EXPECT_EQ(problems,
              QStringList{QStringLiteral("Partial: rolls missing: flat rolls were written (") +
                          kRolls.mid(0, 5).join(QStringLiteral(", ")) +
                          QStringLiteral("); weroll picture 360 x 1152, needs 360 x 1440")});
    // nwroll comes after weroll in that order, so no flat roll was made for it.
    EXPECT_FALSE(QFile::exists(f + QStringLiteral("/nwroll.bmp")));
    EXPECT_EQ(PictureSize(f + QStringLiteral("/weroll.bmp")), QSize(360, 1152));  // never replaced
}

TEST_F(CheckDirTest, UnreadablePictureRefusesOnlyThatSet) {
    const QString f = folder.addSet(QStringLiteral("Broken"), 1);
    WriteBytes(f + QStringLiteral("/jvroll.bm2"), "this download was cut short");
    EXPECT_FALSE(check(QStringLiteral("Broken")));
    EXPECT_EQ(problems,
              QStringList{QStringLiteral("Broken: jvroll.bm2: damaged or truncated picture")});
}

TEST_F(CheckDirTest, RollThatCannotBeWrittenRefusesTheSet) {
    const QString f =
        folder.addSet(QStringLiteral("Blocked"), 1, {false, QStringLiteral(".bm2"), {}});
    // A directory of that name stops the write whatever rights the user running the tests has.
    QDir().mkpath(f + QStringLiteral("/wbroll.bmp"));  // a folder where the flat roll would go
    EXPECT_FALSE(check(QStringLiteral("Blocked")));
    EXPECT_EQ(problems,
              QStringList{QStringLiteral("Blocked: roll missing (wbroll), and a flat roll could "
                                         "not be written: path/File access error")});
}

TEST_F(CheckDirTest, RollGenerationLeavesTheCurrentSheetAlone) {
    // Game and set use different sheets, 8 and 6, so a set's sheet loaded over the current one
    // would show in the last comparison.
    const QString game = folder.addGame(8);
    program.app.ContinuumDir = game;
    folder.writeIni(game.toLocal8Bit() + "\r\n");
    // The fixture's program started before the settings named a game folder, so a second one is
    // started now that they do.
    Program withGame(folder);
    ASSERT_TRUE(withGame.start());
    // Added after the start, so the rolls are generated by the CheckDir call below and not by the
    // start-up scan.
    folder.addSet(QStringLiteral("Bare"), 6, {false, QStringLiteral(".bm2"), {}});
    ASSERT_TRUE(CheckDir(withGame.main, QStringLiteral("Bare")));
    EXPECT_EQ(withGame.main.picCurrent.picture, MakeSheet(8));
}

// Holds the program by pointer, so that each test can lay out its sets before the program is
// built.
class LoadCollectionTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    std::unique_ptr<Program> program;
    // May be called again after the folder changed: the new program is built first, then the old
    // one is destroyed.
    bool start() {
        program = std::make_unique<Program>(folder);
        return program->start();
    }
    // The reference is good only until the next start(), so tests call this afresh each time.
    const frmMain& m() const { return program->main; }
};

TEST_F(LoadCollectionTest, EmptyOrMissingCollection) {
    ASSERT_TRUE(start());
    EXPECT_EQ(m().fraCollection.caption, QStringLiteral("Collection : 0 Shipset(s) : 0 Ships"));
    EXPECT_FALSE(m().cmdCollDown.enabled);
    EXPECT_FALSE(m().cmdAll[0].enabled);
    EXPECT_EQ(m().CollectionCount, 0);
}

TEST_F(LoadCollectionTest, FillsOnlyTheRowsThatHaveSets) {
    for (int i = 0; i < 3; ++i) folder.addSet(QStringLiteral("Set%1").arg(i), 10 + i);
    ASSERT_TRUE(start());
    EXPECT_EQ(m().fraCollection.caption, QStringLiteral("Collection : 3 Shipset(s) : 24 Ships"));
    for (int j = 0; j < 8; ++j) {
        const bool filled = j < 3;
        EXPECT_EQ(m().lblCollName[static_cast<size_t>(j)].caption,
                  filled ? QStringLiteral("Set%1").arg(j) : QString());
        EXPECT_EQ(m().cmdAll[static_cast<size_t>(j)].enabled, filled);
        EXPECT_EQ(m().cmdRemove[static_cast<size_t>(j)].enabled, filled);
        for (int k = 0; k < 8; ++k) {
            // The cells run row by row, eight ships to a row: row 2, ship 5 is cell 21.
            const PictureBox& cell = m().picShipColl[static_cast<size_t>(8 * j + k)];
            EXPECT_EQ(cell.enabled, filled);
            EXPECT_EQ(cell.image, filled ? Thumbnail(MakeSheet(10 + j), k) : BlackImage(36, 36));
        }
    }
    EXPECT_FALSE(m().cmdCollDown.enabled);
    EXPECT_FALSE(m().cmdCollUp.enabled);
}

// Each row shows the first frame of every ship of its sheet, whatever the sheet's layout, as
// the whole sheet decoded shows them.
TEST_F(LoadCollectionTest, RowsShowTheThumbnailsOfEverySheetLayout) {
    const std::vector<BitmapSample> layouts = SheetLayouts(MakeSheet(3));
    // Row j shows layout j because the names Set0, Set1 and so on sort in that order, and only
    // while the layouts fit the eight rows.
    for (size_t j = 0; j < layouts.size(); ++j) {
        // Sheet 20 is only a filler that the next line overwrites; a row still showing it would
        // fail the comparison.
        const QString set = folder.addSet(QStringLiteral("Set%1").arg(j), 20);
        WriteBytes(set + QStringLiteral("/ships.bm2"), layouts[j].bytes);
    }
    ASSERT_TRUE(start());
    ASSERT_TRUE(program->shell.messages.empty()) << program->shell.texts().join(u'|').toStdString();
    for (size_t j = 0; j < layouts.size(); ++j) {
        SCOPED_TRACE(layouts[j].name.toStdString());
        // Decoded from the same bytes, so the expectation does not rely on a layout keeping every
        // colour of MakeSheet(3).
        const QImage sheet = DecodeBitmap(layouts[j].bytes);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(m().picShipColl[8 * j + static_cast<size_t>(k)].image, Thumbnail(sheet, k));
    }
}

TEST_F(LoadCollectionTest, PageDownOnlyWithMoreThanEightSets) {
    for (int i = 0; i < 8; ++i) folder.addSet(QStringLiteral("S%1").arg(i), i);
    ASSERT_TRUE(start());
    EXPECT_FALSE(m().cmdCollDown.enabled);
    // The ninth set is one more than the rows can show. The running program listed the folder at
    // its start, so it takes a new start to notice the set.
    folder.addSet(QStringLiteral("S8"), 8);
    ASSERT_TRUE(start());
    EXPECT_TRUE(m().cmdCollDown.enabled);
    EXPECT_FALSE(m().cmdCollUp.enabled);
    EXPECT_EQ(m().fraCollection.caption, QStringLiteral("Collection : 9 Shipset(s) : 72 Ships"));
    EXPECT_EQ(m().lblCollName[7].caption, QStringLiteral("S7"));
}

TEST_F(LoadCollectionTest, ListingIsSortedSkipsHiddenAndClosesUpRefusals) {
    // Created out of order and in mixed case: a sort by character code would put Gamma before
    // beta, as capitals come first there.
    folder.addSet(QStringLiteral("beta"), 2);
    folder.addSet(QStringLiteral("Alpha"), 1);
    folder.addSet(QStringLiteral(".hidden"), 3);
    folder.addSet(QStringLiteral("Broken"), 4);
    // Broken sorts between beta and Gamma, so its refusal would leave a gap in row 2 if the later
    // sets did not move up.
    QFile::remove(folder.file(QStringLiteral("Shipsets/Broken/ships.bm2")));
    folder.addSet(QStringLiteral("Gamma"), 5);
    WriteBytes(folder.file(QStringLiteral("Shipsets/readme.txt")), "stray");
    // Has to follow the calls above, which use the first spelling; the scan must find the folder
    // in capitals too.
    QDir(folder.path).rename(QStringLiteral("Shipsets"), QStringLiteral("SHIPSETS"));
    ASSERT_TRUE(start());
    EXPECT_EQ(m().CollectionNames, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"),
                                                QStringLiteral("Gamma")}));
    EXPECT_TRUE(program->shell.messages.empty());
    // A stray file is checked like a set and gets its own line, while the hidden folder is passed
    // over without one.
    EXPECT_EQ(
        program->problems(),
        (QStringList{QStringLiteral("Broken: no ships picture (ships.bm2 or ships.bmp)"),
                     QStringLiteral("readme.txt: no ships picture (ships.bm2 or ships.bmp)")}));
    EXPECT_EQ(m().lblCollName[2].caption, QStringLiteral("Gamma"));
    // Cell 16 is 8 x 2, the first ship of row 2: the pictures moved up together with the names.
    EXPECT_EQ(m().picShipColl[16].image, Thumbnail(MakeSheet(5), 0));
}

TEST_F(LoadCollectionTest, BrokenSetNoLongerEndsTheProgram) {
    folder.addSet(QStringLiteral("Alpha"), 1);
    WriteBytes(folder.addSet(QStringLiteral("Bad"), 2) + QStringLiteral("/ships.bm2"),
               QByteArray(2000, 'x'));
    // Sorts after Bad, so its place in the list shows that the scan went on past the damaged set.
    folder.addSet(QStringLiteral("Zulu"), 3);
    ASSERT_TRUE(start());
    EXPECT_TRUE(program->shell.messages.empty());
    EXPECT_EQ(program->problems(),
              QStringList{QStringLiteral("Bad: ships.bm2: damaged or truncated picture")});
    EXPECT_EQ(m().CollectionNames, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zulu")}));
}

TEST_F(LoadCollectionTest, UnlistableCollectionEndsTheProgram) {
    folder.addSet(QStringLiteral("Alpha"), 1);
    Program p(folder);
    ASSERT_TRUE(p.start());
    p.main.CollectionCount = 5;
    // Done after start(), so that the failure comes from the direct LoadCollection call and not
    // from start-up.
    p.app.fileSystem.reset();  // nothing to list with
    // Unlike a bad set, a failed listing leaves nothing to go on with: one box is shown, then the
    // program ends, which the test sees as this exception.
    EXPECT_THROW(LoadCollection(p.main), ProgramEnded);
    EXPECT_EQ(p.shell.texts(),
              QStringList{QStringLiteral("Error Loading Collection. LoadCollection() :91")});
}

}  // namespace
}  // namespace vx::test
