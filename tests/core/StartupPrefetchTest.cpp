// What start-up reads from the program's very start (the game's sheet, the collection's listing
// and measurings) is used only while it is what start-up would read itself: the same path and
// the file unchanged (its length, time and place on disk), the same names in the listing.
// Otherwise the file is read as it is now, and the player sees the same as without reading
// ahead.
#include "Fixtures.h"
#include "app/StartupPrefetch.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/ShipTables.h"
#include "base/WindowsApi.h"
#include "collection/CollectionView.h"
#include "collection/LoadCollection.h"
#include "ships/DisplayCurrent.h"
#include "ships/ShipGraphics.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace vx::test {
namespace {

using namespace std::chrono_literals;

QString Name(int n) {
    return QStringLiteral("Set%1").arg(n, 2, 10, QLatin1Char('0'));
}

QByteArray BitmapBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return bytes;
}

#ifdef _WIN32
// The C library of Windows keeps file times to the second only; the system keeps them to
// 100 ns, as the program's stamps read them.
using FileTime = FILETIME;
FileTime TimeOf(const QString& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    EXPECT_TRUE(::GetFileAttributesExW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                                       GetFileExInfoStandard, &data));
    return data.ftLastWriteTime;
}
void SetTime(const QString& path, const FileTime& time, std::chrono::seconds shift = 0s) {
    ULARGE_INTEGER ticks{};
    ticks.LowPart = time.dwLowDateTime;
    ticks.HighPart = time.dwHighDateTime;
    ticks.QuadPart += static_cast<ULONGLONG>(shift.count()) * 10000000u;
    const FILETIME shifted{ticks.LowPart, ticks.HighPart};
    const HANDLE file = ::CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(),
                                      FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &shifted));
    ::CloseHandle(file);
}
#else
using FileTime = std::filesystem::file_time_type;
FileTime TimeOf(const QString& path) {
    return std::filesystem::last_write_time(ToFsPath(path));
}
void SetTime(const QString& path, const FileTime& time, std::chrono::seconds shift = 0s) {
    std::filesystem::last_write_time(ToFsPath(path), time + shift);
}
#endif

// Rewrites a file in place (the same file on disk) and sets its modification time to what it
// was, moved by `shift`.
void Rewrite(const QString& path, const QByteArray& bytes, std::chrono::seconds shift = 0s) {
    const FileTime time = TimeOf(path);
    WriteBytes(path, bytes);
    SetTime(path, time, shift);
}

// Puts another file of the same time in a file's place, as a program saving through a
// temporary file does.
void Replace(const QString& path, const QByteArray& bytes) {
    const QString next = path + QStringLiteral(".new");
    WriteBytes(next, bytes);
    SetTime(next, TimeOf(path));
    std::filesystem::rename(ToFsPath(next), ToFsPath(path));
}

// The program's folder known before the toolkit starts is the one the toolkit gives later,
// so that start-up can take what was read there.
TEST(ProgramFolderBeforeToolkit, IsTheToolkitsProgramFolder) {
#if defined(__linux__) || defined(_WIN32)
    EXPECT_EQ(ProgramFolderBeforeToolkit(), QCoreApplication::applicationDirPath());
#else
    EXPECT_TRUE(ProgramFolderBeforeToolkit().isEmpty());
#endif
}

// The game's sheet read at the program's start is the one of the game directory the settings
// file names, found and read as start-up finds and reads it; handed over once.
TEST(StartupPrefetchSheet, IsTheSheetOfTheGameTheSettingsName) {
    ProgramFolder folder;
    const QString game = folder.file(QStringLiteral("Game"));
    WriteBitmap(game + QStringLiteral("/Graphics/SHIPS.bm2"), MakeSheet(4));
    const QString sheet = game + QStringLiteral("/graphics/ships.bm2");
    struct Case {
        QByteArray settings;
        bool read;
    };
    const Case cases[] = {
        {game.toLocal8Bit() + "\r\n", true},
        {game.toLocal8Bit() + "\n", true},
        {"\r\n", false},
        {folder.file(QStringLiteral("NoGame")).toLocal8Bit() + "\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.toStdString());
        folder.writeIni(c.settings);
        StartupPrefetch prefetch(folder.path);
        const std::optional<StampedPicture> picture = prefetch.takeSheet();
        ASSERT_EQ(picture.has_value(), c.read);
        if (picture) {
            EXPECT_EQ(picture->path, sheet);
            EXPECT_EQ(picture->picture, MakeSheet(4));
        }
        EXPECT_FALSE(prefetch.takeSheet());  // once
    }
    QFile::remove(folder.file(QStringLiteral("zVantorix.ini")));
    EXPECT_FALSE(StartupPrefetch(folder.path).takeSheet());
    StartupPrefetch nowhere{QString()};
    EXPECT_FALSE(nowhere.takeSheet());
    EXPECT_FALSE(nowhere.takeCollection());
}

// The sheet read ahead is shown only while it is from the file start-up would show and that
// file is unchanged; otherwise the thumbnails show the file as it is now.
TEST(StartupPrefetchSheet, IsShownOnlyWhileItsFileIsUnchanged) {
    struct Case {
        const char* name;
        std::function<void(Program&, ProgramFolder&, const QString& graphics)> change;
        int shown;  // the seed of the sheet the thumbnails show
    };
    const QByteArray other = BitmapBytes(MakeSheet(3));
    const QString bm2 = QStringLiteral("/ships.bm2");
    const Case cases[] = {
        // Rewritten in place to the same length and given back its time, the file looks the
        // same as when it was read: the thumbnails still show what was read ahead.
        {"unchanged on the outside",
         [&](Program&, ProgramFolder&, const QString& g) { Rewrite(g + bm2, other); }, 1},
        {"rewritten later",
         [&](Program&, ProgramFolder&, const QString& g) { Rewrite(g + bm2, other, 2s); }, 3},
        {"replaced by another file of the same length and time",
         [&](Program&, ProgramFolder&, const QString& g) { Replace(g + bm2, other); }, 3},
        {"rewritten with another length",
         [&](Program&, ProgramFolder&, const QString& g) {
             Rewrite(g + bm2, other + QByteArray(4, '\0'));
         },
         3},
        {"removed, a .bmp in its place",
         [&](Program&, ProgramFolder&, const QString& g) {
             QFile::remove(g + bm2);
             WriteBitmap(g + QStringLiteral("/ships.bmp"), MakeSheet(2));
         },
         2},
        {"a .bmp came, which is shown before the .bm2",
         [&](Program&, ProgramFolder&, const QString& g) {
             WriteBitmap(g + QStringLiteral("/ships.bmp"), MakeSheet(2));
         },
         2},
        {"another game folder was chosen",
         [&](Program& p, ProgramFolder& folder, const QString&) {
             p.app.ContinuumDir = folder.addGame(5, QStringLiteral("Other"));
         },
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        const QString game = folder.addGame(1);
        folder.writeIni(game.toLocal8Bit() + "\r\n");
        Program p(folder);
        ASSERT_TRUE(p.start());
        std::optional<StampedPicture> early = StartupPrefetch(folder.path).takeSheet();
        ASSERT_TRUE(early);
        c.change(p, folder, game + QStringLiteral("/graphics"));

        DisplayCurrent(p.main, std::move(early));
        EXPECT_TRUE(p.shell.messages.empty());
        EXPECT_EQ(p.main.picCurrent.picture, MakeSheet(c.shown));
        for (int k = 0; k < kShipCount; ++k)
            EXPECT_EQ(p.main.picThumbCurrent[static_cast<size_t>(k)].image,
                      Thumbnail(MakeSheet(c.shown), k))
                << k;
    }
}

// What was measured of the collection at the program's start is used only for the same listing,
// and each measuring only while its file is unchanged; otherwise the scan measures the file as
// it is, and the player sees its message. Set01's sheet is turned on its side (1152 by 360, a
// file of the same length): measured again, it is refused.
TEST(StartupPrefetchCollection, IsUsedOnlyForTheSameListingAndUnchangedFiles) {
    const QByteArray turned = BitmapBytes(MakeSheet(3, kSheetHeight, kSheetWidth));
    const QString refused = QStringLiteral("Set01: ships picture 1152 x 360, needs 360 x 1152");
    const QString missing = QStringLiteral("Set01: no ships picture (ships.bm2 or ships.bmp)");
    struct Case {
        const char* name;
        bool there;  // whether Set01's sheet is there when the collection is read ahead
        std::function<void(ProgramFolder&, const QString& sheet)> change;
        QStringList messages;
        QStringList sets;
    };
    const QStringList all{Name(0), Name(1), Name(2)};
    const QStringList without1{Name(0), Name(2)};
    const Case cases[] = {
        // Rewritten in place to the same length and given back its time, the file looks the
        // same as when it was measured: the measuring made ahead is used, and the set kept.
        {"unchanged on the outside",
         true,
         [&](ProgramFolder&, const QString& s) { Rewrite(s, turned); },
         {},
         all},
        {"rewritten later",
         true,
         [&](ProgramFolder&, const QString& s) { Rewrite(s, turned, 2s); },
         {refused},
         without1},
        {"replaced by another file of the same length and time",
         true,
         [&](ProgramFolder&, const QString& s) { Replace(s, turned); },
         {refused},
         without1},
        {"rewritten with another length",
         true,
         [&](ProgramFolder&, const QString& s) {
             Rewrite(s, BitmapBytes(MakeSheet(3, 361, kSheetHeight)));
         },
         {QStringLiteral("Set01: ships picture 361 x 1152, needs 360 x 1152")},
         without1},
        {"removed",
         true,
         [](ProgramFolder&, const QString& s) { QFile::remove(s); },
         {missing},
         without1},
        {"still missing", false, [](ProgramFolder&, const QString&) {}, {missing}, without1},
        {"come since",
         false,
         [](ProgramFolder&, const QString& s) { WriteBitmap(s, MakeSheet(3)); },
         {},
         all},
        {"a set came, the sheet unchanged on the outside",
         true,
         [&](ProgramFolder& folder, const QString& s) {
             Rewrite(s, turned);
             folder.addSet(QStringLiteral("Set01b"), 4);
         },
         {refused},
         {Name(0), QStringLiteral("Set01b"), Name(2)}},
        {"a set went, the sheet unchanged on the outside",
         true,
         [&](ProgramFolder& folder, const QString& s) {
             Rewrite(s, turned);
             QDir(folder.file(QStringLiteral("Shipsets/") + Name(2))).removeRecursively();
         },
         {refused},
         {Name(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        for (int n = 0; n < 3; ++n) folder.addSet(Name(n), n);
        const QString sheet = folder.file(QStringLiteral("Shipsets/Set01/ships.bm2"));
        if (!c.there) QFile::remove(sheet);
        Program p(folder);
        ASSERT_TRUE(p.start());
        CollectionReadAhead early = ReadCollectionAhead(folder.path, kRollNames);
        c.change(folder, sheet);

        p.shell.messages.clear();
        ClearCollectionGrid(p.main);
        LoadCollectionAtStart(p.main, [&] { return std::make_optional(std::move(early)); });
        EXPECT_TRUE(p.shell.messages.empty());
        EXPECT_EQ(p.problems(), c.messages);
        EXPECT_EQ(p.main.CollectionNames, c.sets);
    }
}

class StartupPrefetchTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    QString setFile(int n, const QString& file) const {
        return folder.file(QStringLiteral("Shipsets/") + Name(n) + u'/' + file);
    }
    // Twelve sets, three of them faulty: a missing sheet, a missing roll, no picture.
    void makeSets() {
        for (int n = 0; n < 12; ++n) folder.addSet(Name(n), n);
        QFile::remove(setFile(2, QStringLiteral("ships.bm2")));
        QFile::remove(setFile(6, QStringLiteral("wbroll.bm2")));
        WriteBytes(setFile(9, QStringLiteral("lvroll.bm2")), QByteArray(3000, 'x'));
    }
};

// Start-up with the collection read ahead gives the messages, their order, the sets and the
// flat roll of a start-up reading the collection as it is when the scan runs, whatever changed
// since the program's start: the listing (a set came or went) or a set's files.
TEST_F(StartupPrefetchTest, StartUpSeesTheCollectionAsItIsAtTheScan) {
    struct Case {
        const char* name;
        std::function<void()> change;
        QStringList messages;
        QStringList sets;
    };
    const QString noSheet2 = QStringLiteral("Set02: no ships picture (ships.bm2 or ships.bmp)");
    const QString noRoll6 = QStringLiteral("Set06: roll missing: a flat roll was written (wbroll)");
    const QString noPicture9 = QStringLiteral("Set09: lvroll.bm2: damaged or truncated picture");
    const auto soundSets = [](const QList<int>& without) {
        QStringList sets;
        for (int n = 0; n < 12; ++n)
            if (!without.contains(n)) sets << Name(n);
        return sets;
    };
    const Case cases[] = {
        {"unchanged", [] {}, {noSheet2, noRoll6, noPicture9}, soundSets({2, 9})},
        {"set added",
         [&] {
             folder.addSet(QStringLiteral("Set05b"), 40);
             QFile::remove(folder.file(QStringLiteral("Shipsets/Set05b/ships.bm2")));
         },
         {noSheet2, QStringLiteral("Set05b: no ships picture (ships.bm2 or ships.bmp)"), noRoll6,
          noPicture9},
         soundSets({2, 9})},
        {"set removed",
         [&] { QDir(folder.file(QStringLiteral("Shipsets/") + Name(11))).removeRecursively(); },
         {noSheet2, noRoll6, noPicture9},
         soundSets({2, 9, 11})},
        {"a sheet rewritten with a wrong size",
         [&] { WriteBitmap(setFile(4, QStringLiteral("ships.bm2")), MakeSheet(4, 361, 1152)); },
         {noSheet2, QStringLiteral("Set04: ships picture 361 x 1152, needs 360 x 1152"), noRoll6,
          noPicture9},
         soundSets({2, 4, 9})},
        {"a missing sheet came",
         [&] { WriteBitmap(setFile(2, QStringLiteral("ships.bm2")), MakeSheet(2)); },
         {noRoll6, noPicture9},
         soundSets({9})},
        {"a roll removed",
         [&] { QFile::remove(setFile(7, QStringLiteral("jvroll.bm2"))); },
         {noSheet2, noRoll6,
          QStringLiteral("Set07: roll missing: a flat roll was written (jvroll)"), noPicture9},
         soundSets({2, 9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder.file(QStringLiteral("Shipsets"))).removeRecursively();
        makeSets();
        Program program(folder);
        program.main.prefetch = std::make_unique<StartupPrefetch>(folder.path);
        c.change();
        ASSERT_TRUE(program.start());
        EXPECT_TRUE(program.shell.messages.empty());
        EXPECT_EQ(program.problems(), c.messages);
        EXPECT_EQ(program.main.CollectionNames, c.sets);
        EXPECT_TRUE(QFileInfo(setFile(6, QStringLiteral("wbroll.bmp"))).isFile());
        EXPECT_FALSE(program.main.prefetch);  // released by start-up
    }
}

// A message shown at start-up before the scan (here the settings file cannot be read) may
// stay open while the player changes sets: the scan reads them as they are once it is closed.
TEST_F(StartupPrefetchTest, SetsChangedWhileAnEarlierMessageIsOpenAreSeenAsTheyAreThen) {
    makeSets();
    folder.writeIni("");
    Program program(folder);
    program.main.prefetch = std::make_unique<StartupPrefetch>(folder.path);
    program.shell.onMessage = [&](const QString& text) {
        if (text != u"Error in GetiniData") return;
        WriteBitmap(setFile(4, QStringLiteral("ships.bm2")), MakeSheet(4, 361, 1152));
        WriteBitmap(setFile(2, QStringLiteral("ships.bm2")), MakeSheet(2));
    };
    ASSERT_TRUE(program.start());
    EXPECT_EQ(program.shell.texts(), QStringList{QStringLiteral("Error in GetiniData")});
    EXPECT_EQ(program.problems(),
              (QStringList{QStringLiteral("Set04: ships picture 361 x 1152, needs 360 x 1152"),
                           QStringLiteral("Set06: roll missing: a flat roll was written (wbroll)"),
                           QStringLiteral("Set09: lvroll.bm2: damaged or truncated picture")}));
    EXPECT_TRUE(program.main.CollectionNames.contains(Name(2)));
    EXPECT_FALSE(program.main.CollectionNames.contains(Name(4)));
}

}  // namespace
}  // namespace vx::test
