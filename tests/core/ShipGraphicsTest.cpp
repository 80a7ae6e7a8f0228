#include "Fixtures.h"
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
    AppState app{shell, folder.path};
    void SetUp() override {
        app.fileSystem = std::make_unique<FileSystem>();
        app.RollNames = kRollNames;
    }
};

TEST_F(ShipGraphicsTest, FrameGeometry) {
    EXPECT_EQ(FrameRect(5, 0), QRect(0, 720, 36, 36));
    EXPECT_EQ(FrameRect(0, 10), QRect(0, 36, 36, 36));
    EXPECT_EQ(FrameRect(0, 39), QRect(324, 108, 36, 36));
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
    const QImage roll = FlatRoll(sheet, 6);
    ASSERT_EQ(roll.size(), QSize(360, 1440));
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(roll.copy(0, 144 * k, 360, 144), sheet.copy(0, 864, 360, 144)) << k;
}

TEST_F(ShipGraphicsTest, CopyRectClipsAtTheTarget) {
    QImage target = BlackImage(36, 36);
    CopyRect(MakeSheet(1), QRect(20, 0, 36, 36), target, {10, 10});
    EXPECT_EQ(target.pixel(10, 10), SheetPixel(1, 20, 0));
    EXPECT_EQ(target.pixel(35, 35), SheetPixel(1, 45, 25));
    EXPECT_EQ(target.pixel(9, 9), qRgb(0, 0, 0));
}

TEST_F(ShipGraphicsTest, BMPorBM2FullPrefersBm2AndReportsMissingFiles) {
    const QString base = folder.file(QStringLiteral("pics/ships"));
    WriteBytes(base + QStringLiteral(".bmp"), "x");
    EXPECT_EQ(BMPorBM2Full(app, base), base + QStringLiteral(".bmp"));
    WriteBytes(base + QStringLiteral(".BM2"), "x");
    EXPECT_EQ(BMPorBM2Full(app, base), base + QStringLiteral(".bm2"));  // found as ".BM2"
    EXPECT_TRUE(shell.messages.empty());

    const QString none = folder.file(QStringLiteral("pics/none"));
    QDir().mkpath(none + QStringLiteral(".bm2"));  // a folder of that name does not count
    EXPECT_EQ(BMPorBM2Full(app, none), QString());
    EXPECT_EQ(shell.texts(), QStringList{QStringLiteral("File Not Found ") + none +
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
        program.app.ContinuumDir = game;
    }
    bool display() {
        try {
            DisplayCurrent(program.main);
            return true;
        } catch (const ProgramEnded&) {
            return false;
        }
    }
};

const QString kRecovery = QStringLiteral(
    "DisplayCurrent() Fail : If you changed your Continuum.exe location,\r\ndelete the "
    "zVantorix.ini file and Restart Vantorix");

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

TEST_F(DisplayCurrentTest, BmpIsShownBeforeBm2) {
    WriteBitmap(game + QStringLiteral("/graphics/ships.bm2"), MakeSheet(1));
    WriteBitmap(game + QStringLiteral("/graphics/ships.bmp"), MakeSheet(2));
    ASSERT_TRUE(display());
    EXPECT_EQ(program.main.picThumbCurrent[3].image, Thumbnail(MakeSheet(2), 3));
}

TEST_F(DisplayCurrentTest, FailuresEndTheProgramWithTheRecoveryMessage) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QStringList messages;
    };
    const QString sheet = game + QStringLiteral("/graphics/ships.bmp");
    const Case cases[] = {
        {"wrong size",
         [&] { WriteBitmap(sheet, MakeSheet(1, 360, 1151)); },
         {QStringLiteral("Invalid Ships File Size"), kRecovery}},
        {"not a picture", [&] { WriteBytes(sheet, "not a bitmap at all"); }, {kRecovery}},
        {"no sheet at all",
         [&] { QFile::remove(sheet); },
         {QStringLiteral("Invalid Ships File Size"), kRecovery}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program.shell.messages.clear();
        c.prepare();
        EXPECT_FALSE(display());
        EXPECT_EQ(program.shell.texts(), c.messages);
        EXPECT_FALSE(program.app.CurrentValid);
    }
}

TEST_F(DisplayCurrentTest, OverwritesMixedThumbnailsButNotSlotsOrLabels) {
    WriteBitmap(game + QStringLiteral("/graphics/ships.bm2"), MakeSheet(5));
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
