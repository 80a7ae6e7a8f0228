#include "DemoWorld.h"
#include "Fixtures.h"
#include "base/Pictures.h"
#include "base/WindowsApi.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace vx::test {
namespace {

// How many names the file has. The C library of Windows always says 1; the system itself
// counts them.
std::uintmax_t LinkCount(const std::filesystem::path& path) {
#ifdef _WIN32
    const HANDLE file =
        ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
    return known ? info.nNumberOfLinks : 0;
#else
    return std::filesystem::hard_link_count(path);
#endif
}

using demo::DrawSheet;
using demo::kGameSet;
using demo::SetName;

std::string Joined(const QStringList& texts) {
    return texts.join(u'|').toStdString();
}

QImage Frame(const QImage& sheet, int ship, int frame) {
    return sheet.copy(FrameRect(ship, frame));
}

// The number of pixels whose colour differs by more than `tolerance` in some channel.
int DifferingPixels(const QImage& a, const QImage& b, int tolerance = 0) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance ||
                std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++count;
        }
    }
    return count;
}

// A demo world drawn over an older set folder is accepted whole by start-up: no message,
// every set in the list and the caption, the game's frames in the current thumbnails and
// each set's own frames in its grid row.
TEST(DemoWorld, StartUpAcceptsEverySetAndShowsTheGame) {
    ProgramFolder folder;
    // An older "Aurora" whose sheet is spelled in capitals and is no picture, and a note.
    const QString aurora = folder.file(QStringLiteral("Shipsets/Aurora"));
    WriteBytes(aurora + QStringLiteral("/SHIPS.BM2"), QByteArrayLiteral("not a picture"));
    WriteBytes(aurora + QStringLiteral("/notes.txt"), QByteArrayLiteral("keep me"));

    const QString game = folder.file(QStringLiteral("Game"));
    ASSERT_TRUE(demo::MakeDemoWorld(folder.path, game, 12));
    folder.writeIni((game + QStringLiteral("\r\n")).toLocal8Bit());

    Program program(folder);
    ASSERT_TRUE(program.start()) << Joined(program.shell.texts());
    EXPECT_TRUE(program.shell.messages.empty()) << Joined(program.shell.texts());
    const frmMain& main = program.main;
    EXPECT_EQ(main.fraCollection.caption, QStringLiteral("Collection : 12 Shipset(s) : 96 Ships"));
    EXPECT_TRUE(main.cmdCollDown.enabled);

    QStringList expected;
    for (int n = 0; n < 12; ++n) expected << SetName(n);
    QStringList listed = main.CollectionNames;
    listed.sort();
    QStringList sorted = expected;
    sorted.sort();
    EXPECT_EQ(listed, sorted);

    const QImage gameSheet = DrawSheet(kGameSet);
    ASSERT_TRUE(program.app.CurrentValid);
    for (int k = 0; k < kShipCount; ++k)
        EXPECT_EQ(main.picThumbCurrent[static_cast<size_t>(k)].image, Frame(gameSheet, k, 0))
            << "slot " << k;

    for (int row = 0; row < 8; ++row) {
        const int set = static_cast<int>(expected.indexOf(main.CollectionNames[row]));
        const QImage sheet = DrawSheet(set);
        for (int k = 0; k < kShipCount; ++k)
            EXPECT_EQ(main.picShipColl[static_cast<size_t>(8 * row + k)].image, Frame(sheet, k, 0))
                << "row " << row << " ship " << k;
    }

    // The old sheet was replaced under its own spelling; nothing else was touched.
    const QStringList entries = QDir(aurora).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(entries.size(), 10) << Joined(entries);
    EXPECT_TRUE(entries.contains(QStringLiteral("SHIPS.BM2")));
    EXPECT_EQ(ReadBytes(aurora + QStringLiteral("/notes.txt")), QByteArray("keep me"));
    EXPECT_EQ(LoadPicture(aurora + QStringLiteral("/SHIPS.BM2")), DrawSheet(0));
    EXPECT_EQ(LoadPicture(game + QStringLiteral("/graphics/ships.bm2")), gameSheet);
    EXPECT_FALSE(ReadBytes(game + QStringLiteral("/continuum.exe")).isEmpty());
}

// What a player sees of the drawn ships: each frame a ship on black, turning a quarter
// every ten frames, eight different outlines, and colours of its own for every set.
TEST(DemoWorld, SheetsShowTurningShipsOfEightShapesInEachSetsColours) {
    const QImage sheet = DrawSheet(0);
    ASSERT_EQ(sheet.size(), QSize(kSheetWidth, kSheetHeight));
    EXPECT_EQ(sheet, DrawSheet(0));

    for (int s = 0; s < kShipCount; ++s) {
        for (int f = 0; f < kFrameCount; ++f) {
            const QImage frame = Frame(sheet, s, f);
            for (QPoint corner : {QPoint(0, 0), QPoint(35, 0), QPoint(0, 35), QPoint(35, 35)})
                ASSERT_EQ(frame.pixel(corner), qRgb(0, 0, 0)) << "ship " << s << " frame " << f;
            ASSERT_GT(DifferingPixels(frame, BlackImage(kFrameSize, kFrameSize)), 60)
                << "ship " << s << " frame " << f;
        }
        // Frames 10, 20 and 30 are frame 0 turned clockwise by 90, 180 and 270 degrees.
        const QImage first = Frame(sheet, s, 0);
        for (int quarter = 1; quarter < 4; ++quarter) {
            const QImage turned = first.transformed(QTransform().rotate(90.0 * quarter));
            EXPECT_LT(DifferingPixels(turned, Frame(sheet, s, 10 * quarter), 40), 20)
                << "ship " << s << " quarter " << quarter;
        }
        EXPECT_GT(DifferingPixels(first, Frame(sheet, s, 5), 40), 60) << "ship " << s;
    }

    // Outlines: the black and non-black pixels of the thumbnails differ between any two ships.
    auto outline = [&](int s) {
        QImage mask = Frame(sheet, s, 0);
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                mask.setPixel(x, y,
                              qGray(mask.pixel(x, y)) > 20 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        return mask;
    };
    for (int a = 0; a < kShipCount; ++a)
        for (int b = a + 1; b < kShipCount; ++b)
            EXPECT_GT(DifferingPixels(outline(a), outline(b)), 60) << "ships " << a << " and " << b;

    // Colours: the thumbnails of every two sets, the game's included, differ clearly.
    std::vector<QImage> sheets;
    for (int n = kGameSet; n < 16; ++n) sheets.push_back(DrawSheet(n));
    for (size_t a = 0; a < sheets.size(); ++a)
        for (size_t b = a + 1; b < sheets.size(); ++b)
            EXPECT_GT(DifferingPixels(Frame(sheets[a], 0, 0), Frame(sheets[b], 0, 0), 30), 100)
                << "sets " << int(a) - 1 << " and " << int(b) - 1;

    // Names: twelve given, then numbered ones, never twice the same.
    std::set<QString> names;
    for (int n = 0; n < 1000; ++n) names.insert(SetName(n).toLower());
    EXPECT_EQ(names.size(), 1000u);
    EXPECT_EQ(SetName(11), QStringLiteral("Lumen"));
    EXPECT_EQ(SetName(12), QStringLiteral("Set013"));

    // A roll holds the band ten times, each copy darker than the one above, black staying black.
    const QImage roll = demo::DrawRoll(sheet, 3);
    ASSERT_EQ(roll.size(), QSize(kRollWidth, kRollHeight));
    EXPECT_EQ(roll.copy(0, 0, kRollWidth, kBandHeight), sheet.copy(BandRect(3)));
    const QPoint bright = [&] {
        QPoint best;
        for (int y = 0; y < kBandHeight; ++y)
            for (int x = 0; x < kRollWidth; ++x)
                if (qGray(roll.pixel(x, y)) > qGray(roll.pixel(best))) best = QPoint(x, y);
        return best;
    }();
    for (int i = 1; i < 10; ++i) {
        EXPECT_LT(qGray(roll.pixel(bright + QPoint(0, kBandHeight * i))),
                  qGray(roll.pixel(bright + QPoint(0, kBandHeight * (i - 1)))));
        EXPECT_EQ(roll.pixel(0, kBandHeight * i), qRgb(0, 0, 0));
    }
}

// The benchmarks' collection: complete sets that start-up accepts, their files shared.
TEST(DemoWorld, ScanCollectionSetsAreAcceptedAndShareTheirFiles) {
    ProgramFolder folder;
    ASSERT_TRUE(demo::MakeScanCollection(folder.path, 5));
    Program program(folder);
    ASSERT_TRUE(program.start()) << Joined(program.shell.texts());
    EXPECT_TRUE(program.shell.messages.empty()) << Joined(program.shell.texts());
    EXPECT_EQ(program.main.fraCollection.caption,
              QStringLiteral("Collection : 5 Shipset(s) : 40 Ships"));

    const QStringList sets =
        QDir(folder.file(QStringLiteral("Shipsets"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(sets.size(), 5);
    for (const QString& set : sets) {
        const QStringList files =
            QDir(folder.file(QStringLiteral("Shipsets/") + set)).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 9) << set.toStdString();
        for (const QString& file : files) {
            const auto path = std::filesystem::path(
                QFile::encodeName(folder.file(QStringLiteral("Shipsets/") + set + u'/' + file))
                    .toStdString());
            EXPECT_GE(LinkCount(path), 2u) << path;
        }
    }
}

// The first run draws the demo world only into an empty program folder and writes the
// settings file last; a program folder with settings or a collection (in any letter case)
// is left as it is, and no file that is there already is ever written over.
TEST(DemoWorld, FirstRunDrawsOnlyIntoAnEmptyProgramFolderAndOverNoFile) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString game = dir.filePath(QStringLiteral("game"));
    // A game folder left from before: its own files stay.
    QDir().mkpath(game + QStringLiteral("/graphics"));
    WriteBytes(game + QStringLiteral("/Continuum.exe"), "the player's own");
    ASSERT_EQ(demo::MakeFirstRunWorld(program, game, 3), demo::FirstRun::Made);
    EXPECT_EQ(ReadBytes(program + QStringLiteral("/zVantorix.ini")), game.toLocal8Bit() + "\r\n");
    EXPECT_EQ(
        QDir(program + QStringLiteral("/Shipsets")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
        (QStringList{SetName(0), SetName(1), SetName(2)}));
    EXPECT_EQ(ReadBytes(game + QStringLiteral("/Continuum.exe")), "the player's own");
    EXPECT_EQ(QDir(game).entryList({QStringLiteral("*.exe")}, QDir::Files),
              QStringList{QStringLiteral("Continuum.exe")});  // no second one in another case
    EXPECT_TRUE(QFileInfo::exists(game + QStringLiteral("/graphics/ships.bm2")));

    // The player removes a set, changes another and loses the settings file: a second run
    // draws nothing.
    QDir(program + QStringLiteral("/Shipsets/") + SetName(1)).removeRecursively();
    WriteBytes(program + QStringLiteral("/Shipsets/") + SetName(0) + QStringLiteral("/ships.bm2"),
               "changed");
    QFile::remove(program + QStringLiteral("/zVantorix.ini"));
    EXPECT_EQ(demo::MakeFirstRunWorld(program, game, 3), demo::FirstRun::AlreadySetUp);
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("/Shipsets/") + SetName(1)));
    EXPECT_EQ(ReadBytes(program + QStringLiteral("/Shipsets/") + SetName(0) +
                        QStringLiteral("/ships.bm2")),
              "changed");
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("/zVantorix.ini")));

    // Settings alone, or a collection folder alone, in other letter cases, are enough.
    const QString other = dir.filePath(QStringLiteral("other"));
    QDir().mkpath(other);
    WriteBytes(other + QStringLiteral("/ZVANTORIX.INI"), "C:\\Games\\Continuum\r\n");
    EXPECT_EQ(demo::MakeFirstRunWorld(other, game, 3), demo::FirstRun::AlreadySetUp);
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("ZVANTORIX.INI")});
    const QString third = dir.filePath(QStringLiteral("third"));
    QDir().mkpath(third + QStringLiteral("/shipSets"));
    EXPECT_EQ(demo::MakeFirstRunWorld(third, game, 3), demo::FirstRun::AlreadySetUp);
    EXPECT_EQ(QDir(third).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("shipSets")});
}

}  // namespace
}  // namespace vx::test
