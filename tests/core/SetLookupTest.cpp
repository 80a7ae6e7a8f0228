/*
 * Builds a set folder named Beta in one layout after another, starts the whole program on it, and
 * compares what start-up reports and keeps with what the case expects. Each case gets its own
 * program folder, so the collection holds either Beta alone or nothing. The faults are read from
 * problems(), while the shell must have received no message, so a bad set does not interrupt
 * start-up. The order in a pass matters: the files are written before the program starts, because
 * the scan runs inside start().
 */
#include "Fixtures.h"
#include "base/Pictures.h"
#include "ships/ShipGraphics.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace vx::test {
namespace {

// How the scan finds and measures the pictures of a set folder: names in any letter case,
// ".bm2" before ".bmp", folders that bear a picture's name, and files that are no bitmap.
struct LookupCase {
    const char* what;
    std::function<void(const ProgramFolder&, const QString& set)> make;
    QStringList messages;
    bool accepted;
    // Left empty where the case has nothing to check on disk afterwards. The loop tests it before
    // the call, since calling an empty std::function throws.
    std::function<void(const QString& set)> after = {};
};

QString InSet(const QString& set, const char* name) {
    return set + u'/' + QString::fromLatin1(name);
}

// Writes a sound roll for each name in kRollNames, so a case can then remove or overwrite just the
// one it is about. The extension is passed with its dot.
void WriteRolls(const QString& set, const QString& ext, int seed = 1) {
    for (const QString& roll : kRollNames) WriteBitmap(set + u'/' + roll + ext, MakeRoll(seed));
}

TEST(SetLookup, ScanFindsMeasuresAndRefusesPicturesAsTheUserNamedThem) {
    const std::vector<LookupCase> cases = {
        {"names in any letter case",
         [](const ProgramFolder&, const QString& set) {
             WriteBitmap(InSet(set, "SHIPS.BM2"), MakeSheet(1));
             WriteRolls(set, QStringLiteral(".bm2"));
             QFile::rename(InSet(set, "wbroll.bm2"), InSet(set, "WBROLL.BM2"));
             // The .bm2 has to go first: it would be found before the .Bmp, and the mixed-case
             // name would not be tested.
             QFile::remove(InSet(set, "jvroll.bm2"));
             WriteBitmap(InSet(set, "JvRoll.Bmp"), MakeRoll(1));
         },
         {},
         true},
        {".bm2 is tested before .bmp",
         [](const ProgramFolder&, const QString& set) {
             // The .bm2 is one row short and the .bmp beside it is right. The refusal shows that
             // the first name found decides, with no second try at the .bmp.
             WriteBitmap(InSet(set, "ships.bm2"), MakeSheet(1, 360, 1151));
             WriteBitmap(InSet(set, "ships.bmp"), MakeSheet(1));
             WriteRolls(set, QStringLiteral(".bm2"));
         },
         {QStringLiteral("Beta: ships picture 360 x 1151, needs 360 x 1152")},
         false},
        {"a folder named like the sheet is no sheet",
         [](const ProgramFolder&, const QString& set) {
             QDir().mkpath(InSet(set, "ships.bm2"));
             WriteBitmap(InSet(set, "ships.bmp"), MakeSheet(1));
             WriteRolls(set, QStringLiteral(".bmp"));
         },
         {},
         true},
        {"no sheet at all",
         [](const ProgramFolder&, const QString& set) { WriteRolls(set, QStringLiteral(".bm2")); },
         {QStringLiteral("Beta: no ships picture (ships.bm2 or ships.bmp)")},
         false},
        {"a sheet that is no bitmap",
         [](const ProgramFolder&, const QString& set) {
             WriteBytes(InSet(set, "ships.bm2"),
                        QByteArrayLiteral("GIF89a and then some more bytes"));
             WriteRolls(set, QStringLiteral(".bm2"));
         },
         {QStringLiteral("Beta: ships.bm2: damaged or truncated picture")},
         false},
        {"a roll cut short after its header",
         [](const ProgramFolder&, const QString& set) {
             WriteBitmap(InSet(set, "ships.bm2"), MakeSheet(1));
             WriteRolls(set, QStringLiteral(".bm2"));
             // The first 4000 bytes still hold the header, which gives the right size of 360 x
             // 1440. Even at one byte a pixel the picture would need 518400 bytes, so the fault
             // shows in the length of the file and not in its measurements.
             WriteBytes(InSet(set, "sproll.bm2"), ReadBytes(InSet(set, "sproll.bm2")).left(4000));
         },
         {QStringLiteral("Beta: sproll.bm2: damaged or truncated picture")},
         false},
        {"a missing roll is written flat",
         [](const ProgramFolder&, const QString& set) {
             WriteBitmap(InSet(set, "ships.bm2"), MakeSheet(1));
             WriteRolls(set, QStringLiteral(".bm2"));
             QFile::remove(InSet(set, "shroll.bm2"));
         },
         {QStringLiteral("Beta: roll missing: a flat roll was written (shroll)")},
         true,
         [](const QString& set) {
             // The flat roll is made from band 7 of the set's own sheet, rows 1008 to 1151, and is
             // written as .bmp although the other rolls here are .bm2.
             EXPECT_EQ(LoadPicture(InSet(set, "shroll.bmp")), FlatRoll(MakeSheet(1), 7));
         }},
        {"a roll of the wrong size",
         [](const ProgramFolder&, const QString& set) {
             WriteBitmap(InSet(set, "ships.bm2"), MakeSheet(1));
             WriteRolls(set, QStringLiteral(".bm2"));
             // Replaces the sound roll just written with one of the ship sheet's size, which is no
             // valid roll size.
             WriteBitmap(InSet(set, "weroll.bm2"), MakeRoll(1, 360, 1152));
         },
         {QStringLiteral("Beta: weroll picture 360 x 1152, needs 360 x 1440")},
         false},
    };

    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        const QString set = folder.file(QStringLiteral("Shipsets/Beta"));
        QDir().mkpath(set);
        c.make(folder, set);
        Program program(folder);
        ASSERT_TRUE(program.start()) << program.shell.texts().join(u'|').toStdString();
        EXPECT_TRUE(program.shell.messages.empty())
            << program.shell.texts().join(u'|').toStdString();
        EXPECT_EQ(program.problems(), c.messages);
        EXPECT_EQ(program.main.CollectionCount, c.accepted ? 1 : 0);
        // An accepted row shows the sheet the scan measured.
        if (c.accepted) {
            // Frame 0 of ship 3 starts at row 3 x 144 = 432 of the sheet.
            EXPECT_EQ(program.main.picShipColl[3].image, MakeSheet(1).copy(FrameRect(3, 0)));
        }
        if (c.after) c.after(set);
    }
}

}  // namespace
}  // namespace vx::test
