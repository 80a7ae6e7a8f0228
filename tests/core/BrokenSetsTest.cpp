// Ship sets with broken or hostile files, made by code, through the scan, paging and removal.
#include "BitmapSamples.h"
#include "CollectionHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace vx::test {
namespace {

namespace fs = std::filesystem;

fs::path FsPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

// The problems window's line for a set refused for a picture that does not decode.
QString Refused(const QString& name, const QString& file) {
    return name + QStringLiteral(": ") + file + QStringLiteral(": damaged or truncated picture");
}

QByteArray With32(QByteArray b, qsizetype at, quint32 v) {
    qToLittleEndian<quint32>(v, b.data() + at);
    return b;
}

// A 16-bit bit-field picture of the sheet's size whose green mask is no channel.
QByteArray SheetWithoutGreenChannel() {
    QByteArray b(14 + 40 + 12, '\0');
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<quint32>(static_cast<quint32>(b.size()), b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<quint32>(360, b.data() + 18);
    qToLittleEndian<quint32>(1152, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(16, b.data() + 28);
    qToLittleEndian<quint32>(3, b.data() + 30);
    qToLittleEndian<quint32>(0xF800, b.data() + 54);
    qToLittleEndian<quint32>(0, b.data() + 58);
    qToLittleEndian<quint32>(0x001F, b.data() + 62);
    b.append(360 * 2 * 1152, '\x40');
    return b;
}

// One broken file per kind a download or a disk produces; each passes a header-only look.
struct Broken {
    const char* set;
    const char* file;
    std::function<QByteArray()> bytes;
};
const std::vector<Broken>& BrokenFiles() {
    static const std::vector<Broken> cases = {
        {"CutShort", "ships.bm2",
         [] {
             const QByteArray rle = RleBitmap(360, 1152);
             return rle.left(PixelOffset(rle) + 1001);  // inside a code
         }},
        {"RunsPast", "ships.bm2",
         [] {
             QByteArray rle = RleBitmap(360, 1152);
             rle.chop(2);
             return rle + QByteArray("\x00\xC8\x05", 3);  // 200 stored pixels, one there
         }},
        {"HugePalette", "ships.bm2", [] { return With32(RleBitmap(360, 1152), 46, 0x7FFFFFFF); }},
        {"NoChannel", "ships.bm2", [] { return SheetWithoutGreenChannel(); }},
        {"Overflow", "ships.bm2",
         [] {
             QByteArray b = With32(With32(RleBitmap(8, 8), 18, 0x7FFFFFFF), 22, 0x7FFFFFFF);
             return With32(b, 30, 0);  // uncompressed, so stride * height overflows
         }},
        {"BrokenRoll", "wbroll.bm2",
         [] {
             const QByteArray rle = RleBitmap(360, 1440);
             return rle.left(rle.size() - 1);
         }},
    };
    return cases;
}

struct BrokenSets : CollectionFixture {
    // Sets Set0 .. Set<good - 1>, and each broken case as a set of its own.
    void makeWorld(int good) {
        for (int i = 0; i < good; ++i) folder.addSet(SetName(i), SetSeed(i));
        for (const Broken& b : BrokenFiles()) {
            const QString set = folder.addSet(QString::fromLatin1(b.set), 70);
            WriteBytes(set + u'/' + QString::fromLatin1(b.file), b.bytes());
        }
        program = std::make_unique<Program>(folder);
    }
    QStringList refusals() const {
        std::vector<const Broken*> sorted;
        for (const Broken& b : BrokenFiles()) sorted.push_back(&b);
        std::sort(sorted.begin(), sorted.end(), [](const Broken* a, const Broken* b) {
            return QString::fromLatin1(a->set).compare(QString::fromLatin1(b->set),
                                                       Qt::CaseInsensitive) < 0;
        });
        QStringList lines;
        for (const Broken* b : sorted)
            lines.push_back(Refused(QString::fromLatin1(b->set), QString::fromLatin1(b->file)));
        return lines;
    }
};

TEST_F(BrokenSets, ScanRefusesEachBrokenSetByNameAndGoesOn) {
    makeWorld(2);
    // A valid RLE sheet is accepted and drawn like any other.
    const QString rle = folder.addSet(QStringLiteral("RleSheet"), 71);
    WriteBytes(rle + QStringLiteral("/ships.bm2"), RleBitmap(360, 1152));
    ASSERT_TRUE(program->start()) << shell().texts().join(u'|').toStdString();

    // No box: one window lists each broken set once, with what is wrong.
    EXPECT_TRUE(shell().messages.empty()) << shell().texts().join(u'|').toStdString();
    EXPECT_EQ(program->problems(), refusals());
    EXPECT_EQ(main().CollectionNames,
              (QStringList{QStringLiteral("RleSheet"), SetName(0), SetName(1)}));
    EXPECT_EQ(main().fraCollection.caption, QStringLiteral("Collection : 3 Shipset(s) : 24 Ships"));
    const QImage sheet = LoadPicture(rle + QStringLiteral("/ships.bm2"));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(main().picShipColl[static_cast<size_t>(k)].image, sheet.copy(0, 144 * k, 36, 36))
            << k;
    EXPECT_TRUE(rowShows(1, SetSeed(0)));
    // A refused set stays on disk untouched; nothing was written into it.
    for (const Broken& b : BrokenFiles())
        EXPECT_EQ(ReadBytes(folder.file(QStringLiteral("Shipsets/") + QString::fromLatin1(b.set) +
                                        u'/' + QString::fromLatin1(b.file))),
                  b.bytes());
}

// A picture far longer than the picture its header promises (sparse files of 3 GB) is refused
// as a broken picture is, from its header and length alone, and the scan goes on.
TEST_F(BrokenSets, APictureFarLongerThanItsHeaderPromisesIsRefusedAsBroken) {
    folder.addSet(SetName(0), SetSeed(0));
    for (const char* file : {"ships.bm2", "wbroll.bm2"}) {
        const QString set = folder.addSet(QStringLiteral("Huge ") + QString::fromLatin1(file), 70);
        fs::resize_file(FsPath(set + u'/' + QString::fromLatin1(file)), std::uintmax_t{3} << 30);
    }
    program = std::make_unique<Program>(folder);
    ASSERT_TRUE(program->start()) << shell().texts().join(u'|').toStdString();
    EXPECT_TRUE(shell().messages.empty()) << shell().texts().join(u'|').toStdString();
    EXPECT_EQ(
        program->problems(),
        (QStringList{Refused(QStringLiteral("Huge ships.bm2"), QStringLiteral("ships.bm2")),
                     Refused(QStringLiteral("Huge wbroll.bm2"), QStringLiteral("wbroll.bm2"))}));
    EXPECT_EQ(main().CollectionNames, QStringList{SetName(0)});
}

TEST_F(BrokenSets, PagingAndRemovalGoOnWithBrokenSetsAmongThePages) {
    makeWorld(10);
    ASSERT_TRUE(program->start());
    EXPECT_TRUE(shell().messages.empty());
    EXPECT_EQ(program->problems(), refusals());
    ASSERT_EQ(main().CollectionCount, 10);
    main().problems->cmdClose_Click();

    shell().messages.clear();
    main().cmdCollDown_Click();
    main().cmdCollDown_Click();
    EXPECT_TRUE(rowShows(7, SetSeed(9)));
    main().cmdCollUp_Click();
    EXPECT_TRUE(rowShows(0, SetSeed(1)));
    EXPECT_TRUE(shell().messages.empty()) << shell().texts().join(u'|').toStdString();

    // Removing a set scans again: the broken sets are refused again by name in the window,
    // opened again, and nothing ends.
    EXPECT_TRUE(program->problems().empty());
    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(0);
    const QStringList expected{
        QStringLiteral("Are you sure you want to permanetly remove the shipset [Set1] from the "
                       "collection"),
        QStringLiteral("ShipSet [Set1] removed from Collection")};
    EXPECT_EQ(shell().texts(), expected);
    EXPECT_EQ(program->problems(), refusals());
    EXPECT_EQ(main().CollectionCount, 9);
    EXPECT_TRUE(rowShows(0, SetSeed(2)));
}

// A roll that is a dangling link counts as missing; its flat roll is never written through the
// link, so the set is refused with the roll-writing message naming it.
TEST_F(BrokenSets, FlatRollIsNeverWrittenThroughALink) {
    if (!CanMakeSymlinks()) GTEST_SKIP() << kNoSymlinks;
    const QString set = folder.addSet(QStringLiteral("Linked"), 5);
    QFile::remove(set + QStringLiteral("/wbroll.bm2"));
    const QString outside = folder.file(QStringLiteral("Outside/written.bmp"));
    QDir().mkpath(QFileInfo(outside).path());
    fs::create_symlink(FsPath(outside), FsPath(set + QStringLiteral("/wbroll.bmp")));
    folder.addSet(SetName(0), SetSeed(0));
    program = std::make_unique<Program>(folder);
    ASSERT_TRUE(program->start());

    EXPECT_TRUE(shell().messages.empty());
    EXPECT_EQ(program->problems(),
              QStringList{QStringLiteral("Linked: roll missing (wbroll), and a flat roll could "
                                         "not be written: path/File access error")});
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(FsPath(set + QStringLiteral("/wbroll.bmp")))));
    EXPECT_EQ(main().CollectionNames, QStringList{SetName(0)});
}

// A folder name that is not UTF-8 cannot be opened: the player is told once which folder to
// rename, not at every scan, and the other sets are unaffected.
TEST_F(BrokenSets, FolderNameThatIsNotTextIsToldOnceAndSkipped) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names are UTF-16 text: no folder name holds bytes that are not text";
#endif
    const QString good = folder.addSet(SetName(0), SetSeed(0));
    const fs::path bad = FsPath(folder.file(QStringLiteral("Shipsets"))) /
                         "bad\xE9\xFF"
                         "bytes";
    fs::copy(FsPath(good), bad);
    folder.addSet(SetName(1), SetSeed(1));
    program = std::make_unique<Program>(folder);
    ASSERT_TRUE(program->start());

    const QString told = QStringLiteral(
        "bad\uFFFD\uFFFDbytes: cannot be opened because its name is not valid text (\uFFFD marks "
        "what cannot be read); rename the folder to use its ships");
    EXPECT_TRUE(shell().messages.empty());
    EXPECT_EQ(program->problems(), QStringList{told});
    main().problems->cmdClose_Click();
    EXPECT_EQ(main().CollectionNames, (QStringList{SetName(0), SetName(1)}));

    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(1);
    EXPECT_EQ(shell().texts().size(), 2);      // the question and the notice
    EXPECT_TRUE(program->problems().empty());  // no second telling
    EXPECT_EQ(main().CollectionNames, QStringList{SetName(0)});
    EXPECT_TRUE(fs::exists(bad));
    fs::remove_all(bad);  // the temporary folder's own clean-up cannot open the name either
}

}  // namespace
}  // namespace vx::test
