/*
 * Tests the picture helpers on their own and then DisplayCurrent within a started program. The
 * first fixture needs just an AppState with a file system and the roll names; it covers where a
 * frame lies on a sheet, how a flat roll is built, how copying clips and how a picture file is
 * found. The second starts the program, points it at a game folder and checks what the main window
 * holds after the game's sheet was shown or refused. Its tests write the sheet first and then call
 * display().
 */
#include "Fixtures.h"
#include "base/Paths.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace vx::test {
namespace {

class ShipGraphicsTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    TestShell shell;
    // Declared after folder and shell because its initializer uses both, and members are built in
    // the order of their declaration.
    AppState app{shell, folder.path};
    void SetUp() override {
        // No Program is started here, so the parts of the state that the helpers work with are set
        // by hand.
        app.fileSystem = std::make_unique<FileSystem>();
        app.RollNames = kRollNames;
    }
};

TEST_F(ShipGraphicsTest, FrameGeometry) {
    // A ship has 40 frames of 36 x 36, ten to a row, so its band is 4 x 36 = 144 rows high and
    // ship 5 starts at row 720. Frame 39 is column 9, row 3 of its band: x 324, y 108.
    EXPECT_EQ(FrameRect(5, 0), QRect(0, 720, 36, 36));
    EXPECT_EQ(FrameRect(0, 10), QRect(0, 36, 36, 36));
    EXPECT_EQ(FrameRect(0, 39), QRect(324, 108, 36, 36));
    // QRect counts its last pixel in, so the last frame of the last ship ends at 359, 1151 on a
    // sheet of 360 x 1152.
    EXPECT_EQ(FrameRect(7, 39).bottomRight(), QPoint(359, 1151));
    EXPECT_TRUE(IsShipSheetSize(360, 1152));
    EXPECT_FALSE(IsShipSheetSize(360, 1151));
    EXPECT_FALSE(IsShipSheetSize(361, 1152));
    EXPECT_FALSE(IsShipSheetSize(1152, 360));
    EXPECT_TRUE(IsRollSheetSize(360, 1440));
    EXPECT_FALSE(IsRollSheetSize(360, 1152));
}

TEST_F(ShipGraphicsTest, FlatRollRepeatsTheBandTenTimes) {
    const QImage sheet = MakeSheet(4);
    // Ship 6 has its band at row 6 x 144 = 864. Ten copies of it, one below the other, give the
    // 1440 rows of a roll.
    const QImage roll = FlatRoll(sheet, 6);
    ASSERT_EQ(roll.size(), QSize(360, 1440));
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(roll.copy(0, 144 * k, 360, 144), sheet.copy(0, 864, 360, 144)) << k;
}

TEST_F(ShipGraphicsTest, CopyRectClipsAtTheTarget) {
    QImage target = BlackImage(36, 36);
    // From 10, 10 just 26 x 26 pixels fit into the target. Its last pixel, 35, 35, therefore comes
    // from 20 + 25, 0 + 25 in the sheet, and what lies before the corner stays black.
    CopyRect(MakeSheet(1), QRect(20, 0, 36, 36), target, {10, 10});
    EXPECT_EQ(target.pixel(10, 10), SheetPixel(1, 20, 0));
    EXPECT_EQ(target.pixel(35, 35), SheetPixel(1, 45, 25));
    EXPECT_EQ(target.pixel(9, 9), qRgb(0, 0, 0));
}

TEST_F(ShipGraphicsTest, BMPorBM2FullPrefersBm2AndReportsMissingFiles) {
    const QString base = folder.file(QStringLiteral("pics/ships"));
    // One byte is enough, since the function looks for the name and does not read the picture.
    WriteBytes(base + QStringLiteral(".bmp"), "x");
    EXPECT_EQ(BMPorBM2Full(app, base), base + QStringLiteral(".bmp"));
    WriteBytes(base + QStringLiteral(".BM2"), "x");
    // The path comes back with the ending that was asked for, not with the spelling on disk.
    EXPECT_EQ(BMPorBM2Full(app, base), base + QStringLiteral(".bm2"));  // found as ".BM2"
    EXPECT_TRUE(shell.messages.empty());

    const QString none = folder.file(QStringLiteral("pics/none"));
    QDir().mkpath(none + QStringLiteral(".bm2"));  // a folder of that name does not count
    EXPECT_EQ(BMPorBM2Full(app, none), QString());
    EXPECT_EQ(shell.texts(), QStringList{QStringLiteral("File Not Found ") + DisplayPath(none) +
                                         QStringLiteral(".bm2/.bmp [BMPorBM2Full]")});
}

class DisplayCurrentTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    Program program{folder};
    QString game;
    void SetUp() override {
        ASSERT_TRUE(program.start());
        game = folder.file(QStringLiteral("Game"));
        // Set after start-up, so the sheet is first loaded when a test calls display(). The folder
        // itself is not made here; the tests create it by writing into it.
        program.app.ContinuumDir = game;
    }
    // Whether the game's ships are shown; a failure that ended the program fails the test.
    bool display() {
        try {
            return DisplayCurrent(program.main);
        } catch (const ProgramEnded&) {
            // Returning false alone would look like a plain refusal to the tests that expect one,
            // so the failure is recorded as well.
            ADD_FAILURE() << "the program ended";
            return false;
        }
    }
};

// The message for a game whose ships cannot be shown: what is wrong, then what to do.
QString NotShown(const QStringList& whatIsWrong) {
    // Holds one line or two on the fault, then the advice, joined by CR LF into a single message.
    return whatIsWrong.join(QStringLiteral("\r\n")) +
           QStringLiteral(
               "\r\nDisplayCurrent() Fail : If you changed your Continuum.exe location,\r\n"
               "choose its folder again with File > Continuum Dir");
}

TEST_F(DisplayCurrentTest, ShowsFrameZeroOfEachShip) {
    WriteBitmap(game + QStringLiteral("/Graphics/SHIPS.BM2"), MakeSheet(9));
    ASSERT_TRUE(display());
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(program.main.picThumbCurrent[static_cast<size_t>(k)].image,
                  Thumbnail(MakeSheet(9), k));
    EXPECT_TRUE(program.app.CurrentValid);
    EXPECT_TRUE(program.main.cmdSaveAs.enabled);
    EXPECT_EQ(program.main.picCurrent.picture, MakeSheet(9));
    EXPECT_TRUE(program.shell.messages.empty());
}

// The order is the reverse of BMPorBM2Full, which takes the .bm2 first.
TEST_F(DisplayCurrentTest, BmpIsShownBeforeBm2) {
    WriteBitmap(game + QStringLiteral("/graphics/ships.bm2"), MakeSheet(1));
    WriteBitmap(game + QStringLiteral("/graphics/ships.bmp"), MakeSheet(2));
    ASSERT_TRUE(display());
    EXPECT_EQ(program.main.picThumbCurrent[3].image, Thumbnail(MakeSheet(2), 3));
}

// Each fault is told in one message, and the ships shown before are gone: nothing is left that
// Save could write into, and the program goes on.
TEST_F(DisplayCurrentTest, FailuresAreToldAndLeaveNoGameShips) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message;
    };
    const QString sheet = game + QStringLiteral("/graphics/ships.bmp");
    const Case cases[] = {
        {"no game folder", [] {},
         NotShown({QStringLiteral("The game folder ") + DisplayPath(game) +
                   QStringLiteral(" is not there.")})},
        {"no sheet in it", [&] { QDir().mkpath(game + QStringLiteral("/graphics")); },
         NotShown({QStringLiteral("The game folder ") + DisplayPath(game) +
                   QStringLiteral(" has no ") + DisplayPath(QStringLiteral("graphics/ships.bm2")) +
                   QStringLiteral(" or .bmp.")})},
        {"wrong size", [&] { WriteBitmap(sheet, MakeSheet(1, 360, 1151)); },
         NotShown({QStringLiteral("Invalid Ships File Size"),
                   DisplayPath(sheet) + QStringLiteral(" is 360 x 1151, needs 360 x 1152.")})},
        {"not a picture", [&] { WriteBytes(sheet, "not a bitmap at all"); },
         NotShown(
             {DisplayPath(sheet) + QStringLiteral(" is not a picture the program can read.")})},
    };
    frmMain& m = program.main;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the last case left. A bad ships.bmp from it would be taken before the sound
        // .bm2 written next, and the starting state could not be shown.
        ASSERT_TRUE(QDir(game).removeRecursively());
        WriteBitmap(game + QStringLiteral("/graphics/ships.bm2"), MakeSheet(3));
        ASSERT_TRUE(display());
        // With a mix pending, Save is enabled, so finding it disabled after the failure proves a
        // change.
        m.MarkMixPending();
        ASSERT_TRUE(m.cmdSave.enabled);
        program.shell.messages.clear();
        // Removed again so that prepare() builds its fault from nothing; for the first case the
        // missing folder is the fault.
        ASSERT_TRUE(QDir(game).removeRecursively());
        c.prepare();

        EXPECT_FALSE(display());
        EXPECT_EQ(program.shell.texts(), QStringList{c.message});
        EXPECT_FALSE(program.app.CurrentValid);
        EXPECT_FALSE(m.cmdSave.enabled);
        EXPECT_TRUE(m.picCurrent.picture.isNull());
        // The thumbnails are painted black, while the full picture above becomes null.
        for (const PictureBox& thumb : m.picThumbCurrent) EXPECT_TRUE(IsBlack(thumb.image));
    }
}

TEST_F(DisplayCurrentTest, OverwritesMixedThumbnailsButNotSlotsOrLabels) {
    WriteBitmap(game + QStringLiteral("/graphics/ships.bm2"), MakeSheet(5));
    // Stands for a slot mixed from another ship: its picture, its bold label and its assignment
    // are three separate things, and showing the game's sheet resets the picture alone.
    program.main.picThumbCurrent[2].image.fill(Qt::red);
    program.main.lblSName[2].bold = true;
    program.app.SlotAssignment[2].shipIndex = 4;
    ASSERT_TRUE(display());
    EXPECT_EQ(program.main.picThumbCurrent[2].image, Thumbnail(MakeSheet(5), 2));
    EXPECT_TRUE(program.main.lblSName[2].bold);
    EXPECT_EQ(program.app.SlotAssignment[2].shipIndex, 4);
}

}  // namespace
}  // namespace vx::test
