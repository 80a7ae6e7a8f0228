// The collection's reads begun at the program's start: taken by the scan when the collection
// is listed the same, dropped when a set came or went or a message was open meanwhile; what
// the player sees is the same either way.
#include "Fixtures.h"
#include "base/Error.h"
#include "base/ShipTables.h"
#include "collection/EarlyScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vx::test {
namespace {

QString Name(int n) {
    return QStringLiteral("Set%1").arg(n, 2, 10, QLatin1Char('0'));
}

QStringList StartNames() {
    QStringList bases{QStringLiteral("ships")};
    for (const QString& roll : kRollNames) bases.push_back(roll);
    return bases;
}

class EarlyScanTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    QString setFile(int n, const QString& file) const {
        return folder.file(QStringLiteral("Shipsets/") + Name(n) + u'/' + file);
    }
    QStringList listing() const {
        return FileSystem().ListFolder(folder.file(QStringLiteral("ShipSets")));
    }
    // Twelve sets, three of them faulty: a missing sheet, a missing roll, no picture.
    void makeSets() {
        for (int n = 0; n < 12; ++n) folder.addSet(Name(n), n);
        QFile::remove(setFile(2, QStringLiteral("ships.bm2")));
        QFile::remove(setFile(6, QStringLiteral("wbroll.bm2")));
        WriteBytes(setFile(9, QStringLiteral("lvroll.bm2")), QByteArray(3000, 'x'));
    }
};

// The reads are handed over, measured, for the listing they were made for; a set added or
// removed since, or another program folder, drops them.
TEST_F(EarlyScanTest, ReadsAreTakenOnlyForTheSameListing) {
    makeSets();
    {
        EarlyScan early(folder.path);
        const std::unique_ptr<SetReadAhead> reads =
            early.claim(folder.path, listing(), StartNames());
        ASSERT_TRUE(reads);
        ReadAheadSet first = reads->take(0);
        EXPECT_EQ(first.folder, folder.file(QStringLiteral("Shipsets/Set00")));
        EXPECT_EQ(first.take(QStringLiteral("ships"))->size, QSize(kSheetWidth, kSheetHeight));
        EXPECT_EQ(first.take(QStringLiteral("weroll"))->size, QSize(kRollWidth, kRollHeight));
        ReadAheadSet third = reads->take(2);
        EXPECT_EQ(third.take(QStringLiteral("ships"))->error, err::FileNotFound);
        EXPECT_FALSE(third.take(QStringLiteral("wbroll")));  // looked up by the scan itself
    }
    const std::function<void()> changes[] = {
        [&] { folder.addSet(QStringLiteral("Set05b"), 40); },
        [&] { QDir(folder.file(QStringLiteral("Shipsets/") + Name(11))).removeRecursively(); },
    };
    for (const auto& change : changes) {
        EarlyScan early(folder.path);
        ASSERT_FALSE(early.listing().isEmpty());
        change();
        EXPECT_FALSE(early.claim(folder.path, listing(), StartNames()));
    }
    EarlyScan early(folder.path);
    EXPECT_FALSE(early.claim(folder.path + QStringLiteral("/Shipsets"), listing(), StartNames()));
}

// The program's folder known before the toolkit starts is the one the toolkit gives later,
// so that the scan can take the reads.
TEST(EarlyProgramFolder, IsTheToolkitsProgramFolder) {
#ifdef __linux__
    EXPECT_EQ(ProgramFolderBeforeToolkit(), QCoreApplication::applicationDirPath());
#else
    EXPECT_TRUE(ProgramFolderBeforeToolkit().isEmpty());
#endif
}

// Start-up with the early reads gives the messages, their order, the sets and the flat roll
// of a start-up without them, whether the collection stayed as it was or a set came or went
// between the program's start and the scan.
TEST_F(EarlyScanTest, StartUpSeesTheSameWhetherReadsAreTakenOrDropped) {
    struct Case {
        const char* name;
        std::function<void()> change;
        QStringList extraMessages;
        QStringList sets;
    };
    QStringList all;
    for (int n = 0; n < 12; ++n)
        if (n != 2 && n != 9) all << Name(n);
    QStringList removed = all;
    removed.removeAll(Name(11));
    const Case cases[] = {
        {"unchanged", [] {}, {}, all},
        {"set added",
         [&] {
             folder.addSet(QStringLiteral("Set05b"), 40);
             QFile::remove(folder.file(QStringLiteral("Shipsets/Set05b/ships.bm2")));
         },
         {QStringLiteral("No Ships file found for Set05b")},
         all},
        {"set removed",
         [&] { QDir(folder.file(QStringLiteral("Shipsets/") + Name(11))).removeRecursively(); },
         {},
         removed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder.file(QStringLiteral("Shipsets"))).removeRecursively();
        makeSets();
        Program program(folder);
        program.main.earlyScan = std::make_unique<EarlyScan>(folder.path);
        c.change();
        ASSERT_TRUE(program.start());
        QStringList expected{QStringLiteral("No Ships file found for Set02")};
        expected << c.extraMessages << QStringLiteral("No wbroll found for Set06 [CheckDir]")
                 << QStringLiteral("Error Checking Continuum Dir. CheckDir() :481 [Set09]");
        EXPECT_EQ(program.shell.texts(), expected);
        EXPECT_EQ(program.main.CollectionNames, c.sets);
        EXPECT_TRUE(QFileInfo(setFile(6, QStringLiteral("wbroll.bmp"))).isFile());
        EXPECT_FALSE(program.main.earlyScan);
    }
}

// A message shown at start-up before the scan (here the settings file cannot be read) may
// stay open while the player changes sets: the scan reads them as they are once it is closed.
TEST_F(EarlyScanTest, SetsChangedWhileAnEarlierMessageIsOpenAreSeenAsTheyAreThen) {
    makeSets();
    folder.writeIni("");
    Program program(folder);
    program.main.earlyScan = std::make_unique<EarlyScan>(folder.path);
    program.shell.onMessage = [&](const QString& text) {
        if (text != u"Error in GetiniData") return;
        WriteBitmap(setFile(4, QStringLiteral("ships.bm2")), MakeSheet(4, 361, 1152));
        WriteBitmap(setFile(2, QStringLiteral("ships.bm2")), MakeSheet(2));
    };
    ASSERT_TRUE(program.start());
    EXPECT_EQ(
        program.shell.texts(),
        (QStringList{QStringLiteral("Error in GetiniData"),
                     QStringLiteral("Invalid Ships file X/Y for Set04"),
                     QStringLiteral("No wbroll found for Set06 [CheckDir]"),
                     QStringLiteral("Error Checking Continuum Dir. CheckDir() :481 [Set09]")}));
    EXPECT_TRUE(program.main.CollectionNames.contains(Name(2)));
    EXPECT_FALSE(program.main.CollectionNames.contains(Name(4)));
}

}  // namespace
}  // namespace vx::test
