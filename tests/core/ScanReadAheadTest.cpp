// The scan reads the headers of the next sets ahead on worker threads; what the player sees
// (the messages, their order, the sets accepted) must be what reading each set in turn gives,
// also when files change while a message is open.
#include "Fixtures.h"
#include "ships/ShipGraphics.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vx::test {
namespace {

QString Name(int n) {
    return QStringLiteral("Set%1").arg(n, 2, 10, QLatin1Char('0'));
}

class ScanReadAheadTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    QString setFile(int n, const QString& file) const {
        return folder.file(QStringLiteral("Shipsets/") + Name(n) + u'/' + file);
    }
};

// More sets than are read ahead at once, with faults spread over them: the messages come in
// listing order, each once, and exactly the sound sets are kept.
TEST_F(ScanReadAheadTest, MessagesAndSetsInListingOrder) {
    constexpr int kSets = 45;
    for (int n = 0; n < kSets; ++n) folder.addSet(Name(n), n);
    QFile::remove(setFile(3, QStringLiteral("ships.bm2")));    // refused
    QFile::remove(setFile(17, QStringLiteral("teroll.bm2")));  // written as a flat roll
    WriteBitmap(setFile(29, QStringLiteral("ships.bm2")), MakeSheet(1, 361, 1152));
    // Something other than a file under the sheet's name: a pipe (Windows keeps none in a
    // folder: a folder there).
    QFile::remove(setFile(38, QStringLiteral("ships.bm2")));
#ifdef _WIN32
    ASSERT_TRUE(QDir().mkdir(setFile(38, QStringLiteral("ships.bm2"))));
#else
    ASSERT_EQ(::mkfifo(QFile::encodeName(setFile(38, QStringLiteral("ships.bm2"))), 0600), 0);
#endif
    // Files named in another case are found through the folder's listing.
    for (const char* file : {"ships.bm2", "wbroll.bm2", "shroll.bm2"})
        QFile::rename(setFile(41, QLatin1String(file)),
                      setFile(41, QString::fromLatin1(file).toUpper()));
    WriteBytes(setFile(44, QStringLiteral("nwroll.bm2")), QByteArray(3000, 'x'));

    Program program(folder);
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.shell.messages.empty());
    EXPECT_EQ(program.problems(),
              (QStringList{QStringLiteral("Set03: no ships picture (ships.bm2 or ships.bmp)"),
                           QStringLiteral("Set17: roll missing: a flat roll was written (teroll)"),
                           QStringLiteral("Set29: ships picture 361 x 1152, needs 360 x 1152"),
                           QStringLiteral("Set38: no ships picture (ships.bm2 or ships.bmp)"),
                           QStringLiteral("Set44: nwroll.bm2: damaged or truncated picture")}));
    QStringList kept;
    for (int n = 0; n < kSets; ++n)
        if (n != 3 && n != 29 && n != 38 && n != 44) kept << Name(n);
    EXPECT_EQ(program.main.CollectionNames, kept);
    EXPECT_TRUE(QFileInfo(setFile(17, QStringLiteral("teroll.bmp"))).isFile());
}

}  // namespace
}  // namespace vx::test
