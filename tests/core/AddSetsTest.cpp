// Adding ship sets from archives and folders: which files are taken, how sets are named and
// refused, what the player is asked and told, and that nothing half-made ever shows.
#include "Archives.h"
#include "BitmapSamples.h"
#include "CollectionHelpers.h"
#include "OtherRun.h"
#include "base/Pictures.h"
#include "base/ShipTables.h"
#include "collection/AddSets.h"
#include "ships/ShipGraphics.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <filesystem>
#include <map>

#include <sys/stat.h>

namespace vx::test {
namespace {

namespace fs = std::filesystem;

// The eight roll names in ship order.
const QStringList kRolls(kRollNames.begin(), kRollNames.end());

QByteArray SheetBytes(int seed) {
    return EncodeBitmap(MakeSheet(seed));
}
QByteArray RollBytes(int seed, int ship) {
    return EncodeBitmap(MakeRoll(seed * 8 + ship));
}

// The files of a complete set as archive entries inside `folder` ("" for the top), the
// sheet drawn from MakeSheet(seed). `name` gives each file's name from its canonical one
// ("ships.bm2", "wbroll.bm2", ...).
std::vector<ArchiveEntry> SetEntries(
    const QString& folder, int seed,
    const std::function<QString(const QString&)>& name = [](const QString& n) { return n; }) {
    const QString prefix = folder.isEmpty() ? QString() : folder + u'/';
    std::vector<ArchiveEntry> entries{
        {prefix + name(QStringLiteral("ships.bm2")), SheetBytes(seed)}};
    for (int s = 0; s < 8; ++s)
        entries.push_back({prefix + name(kRolls[s] + QStringLiteral(".bm2")), RollBytes(seed, s)});
    return entries;
}

std::vector<ArchiveEntry> operator+(std::vector<ArchiveEntry> a,
                                    const std::vector<ArchiveEntry>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every entry below a folder, hidden ones too, as relative paths.
QStringList Tree(const QString& root) {
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) paths.push_back(QDir(root).relativeFilePath(it.next()));
    paths.sort();
    return paths;
}

QStringList Sorted(QStringList list) {
    list.sort();
    return list;
}

class AddSetsTest : public CollectionFixture {
protected:
    QString shipsets() const { return folder.file(QStringLiteral("Shipsets")); }
    QString setFile(const QString& set, const QString& file) const {
        return shipsets() + u'/' + set + u'/' + file;
    }
    // Where the tests keep their downloads: beside the program's folder, not in it.
    QString download(const QString& name) {
        if (!downloads) downloads = std::make_unique<QTemporaryDir>();
        return downloads->filePath(name);
    }
    QString archive(const QString& name, ArchiveFormat format,
                    const std::vector<ArchiveEntry>& entries) {
        const QString path = download(name);
        EXPECT_TRUE(WriteArchive(path, format, entries)) << name.toStdString();
        return path;
    }
    QString lastMessage() const {
        return shell().messages.empty() ? QString() : shell().messages.back().text;
    }
    // No hidden folder is left in the collection.
    ::testing::AssertionResult noStages() const {
        for (const QString& entry :
             QDir(shipsets()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            if (entry.startsWith(u'.'))
                return ::testing::AssertionFailure() << "left behind: " << entry.toStdString();
        return ::testing::AssertionSuccess();
    }
    TestShell& shell() const { return program->shell; }

    std::unique_ptr<QTemporaryDir> downloads;
};

// A set an archive must become: its name, its folder inside the archive, the files it gets.
struct ExpectedSet {
    QString name;
    QString folderInArchive;
    QStringList files;
};

// What an archive holds, and the sets it must become.
struct LayoutCase {
    const char* what;
    QString archiveName;
    ArchiveFormat format;
    std::vector<ArchiveEntry> entries;
    std::vector<ExpectedSet> sets;
    QString summary;
};

QStringList Files(const QString& sheet, const QString& rollExtensions) {
    QStringList files{sheet};
    for (int s = 0; s < 8; ++s)
        files.push_back(kRolls[s] + (rollExtensions[s] == u'2' ? QStringLiteral(".bm2")
                                                               : QStringLiteral(".bmp")));
    return files;
}

TEST_F(AddSetsTest, EachFolderWithAShipsPictureBecomesASetNamedAfterIt) {
    const QString all2 = QStringLiteral("22222222");
    const std::vector<ArchiveEntry> extras = {
        {QStringLiteral("readme.txt"), QByteArrayLiteral("Have fun")},
        {QStringLiteral("Red/preview.png"), QByteArrayLiteral("png")},
        {QStringLiteral("Red/"), {}, ArchiveEntry::Kind::Folder},
        {QStringLiteral("Red/ships.bm2.bak"), QByteArrayLiteral("old")}};
    auto mixedCase = [](const QString& n) {
        return n == u"ships.bm2" ? QStringLiteral("SHIPS.BM2")
                                 : n.left(1).toUpper() + n.mid(1, 1) + n.mid(2).toUpper();
    };
    auto alternating = [](const QString& n) {
        if (n == u"ships.bm2") return QStringLiteral("ships.bmp");
        const int s = static_cast<int>(kRolls.indexOf(n.left(6)));
        return s % 2 ? n : n.left(6) + QStringLiteral(".bmp");
    };
    const std::vector<LayoutCase> cases = {
        {"a set at the top takes the archive's name",
         QStringLiteral("Cool Ships.zip"),
         ArchiveFormat::Zip,
         SetEntries({}, 1) + extras,
         {{QStringLiteral("Cool Ships"), {}, Files(QStringLiteral("ships.bm2"), all2)}},
         QStringLiteral("ShipSet(s) added to collection: [Cool Ships]")},
        {"a set inside folders takes its folder's name",
         QStringLiteral("pack.tar.gz"),
         ArchiveFormat::TarGz,
         SetEntries(QStringLiteral("Downloads/2024/Nebula"), 2),
         {{QStringLiteral("Nebula"), QStringLiteral("Downloads/2024/Nebula"),
           Files(QStringLiteral("ships.bm2"), all2)}},
         QStringLiteral("ShipSet(s) added to collection: [Nebula]")},
        {"two sets, with other files round them",
         QStringLiteral("two.zip"),
         ArchiveFormat::Zip,
         extras + SetEntries(QStringLiteral("Red"), 3) + SetEntries(QStringLiteral("Blue"), 4),
         {{QStringLiteral("Red"), QStringLiteral("Red"), Files(QStringLiteral("ships.bm2"), all2)},
          {QStringLiteral("Blue"), QStringLiteral("Blue"),
           Files(QStringLiteral("ships.bm2"), all2)}},
         QStringLiteral("ShipSet(s) added to collection: [Red], [Blue]")},
        {"names in any letter case",
         QStringLiteral("case.tar"),
         ArchiveFormat::Tar,
         SetEntries(QStringLiteral("MiXeD"), 5, mixedCase),
         {{QStringLiteral("MiXeD"), QStringLiteral("MiXeD"),
           Files(QStringLiteral("ships.bm2"), all2)}},
         QStringLiteral("ShipSet(s) added to collection: [MiXeD]")},
        {"a 7z archive",
         QStringLiteral("seven.7z"),
         ArchiveFormat::SevenZip,
         SetEntries(QStringLiteral("Seven"), 7),
         {{QStringLiteral("Seven"), QStringLiteral("Seven"),
           Files(QStringLiteral("ships.bm2"), all2)}},
         QStringLiteral("ShipSet(s) added to collection: [Seven]")},
        {".bmp and .bm2 mixed",
         QStringLiteral("mixed.zip"),
         ArchiveFormat::Zip,
         SetEntries(QStringLiteral("Both"), 6, alternating),
         {{QStringLiteral("Both"), QStringLiteral("Both"),
           Files(QStringLiteral("ships.bmp"), QStringLiteral("p2p2p2p2"))}},
         QStringLiteral("ShipSet(s) added to collection: [Both]")},
    };

    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.startWith(2, true);
        TestShell& sh = world.shell();
        const QString path = archive(c.archiveName, c.format, c.entries);
        world.main().fraCollection_OLEDragDrop({path});

        ASSERT_EQ(sh.texts(), QStringList{c.summary});
        EXPECT_EQ(sh.progress.size(), QFileInfo(path).size() > kProgressFromBytes ? 1u : 0u)
            << "only an archive of some megabytes shows progress";
        EXPECT_EQ(world.main().CollectionCount, static_cast<int>(2 + c.sets.size()));
        const QString root = world.folder.file(QStringLiteral("Shipsets"));
        for (const ExpectedSet& set : c.sets) {
            EXPECT_EQ(Tree(root + u'/' + set.name), Sorted(set.files)) << set.name.toStdString();
            // Every file is the archive's, byte for byte.
            int compared = 0;
            for (const ArchiveEntry& e : c.entries) {
                const QString file = QFileInfo(e.path).fileName().toLower();
                const QString dir = e.path.contains(u'/') ? e.path.section(u'/', 0, -2) : QString();
                if (dir != set.folderInArchive || !set.files.contains(file)) continue;
                EXPECT_EQ(ReadBytes(root + u'/' + set.name + u'/' + file), e.bytes)
                    << e.path.toStdString();
                ++compared;
            }
            EXPECT_EQ(compared, 9);
            EXPECT_TRUE(world.main().CollectionNames.contains(set.name));
        }
        EXPECT_EQ(Tree(root).filter(QStringLiteral(".vantorix")), QStringList());
    }
}

TEST_F(AddSetsTest, BrokenOrWrongSizedSetsAreRefusedWholeAndNamed) {
    startWith(1, true);
    QByteArray truncated = SheetBytes(9);
    truncated.truncate(truncated.size() / 2);
    const std::vector<ArchiveEntry> entries =
        SetEntries(QStringLiteral("Good"), 1) +
        std::vector<ArchiveEntry>{
            {QStringLiteral("Wide/ships.bm2"), EncodeBitmap(MakeSheet(2, 400, 1152))},
            {QStringLiteral("Wide/wbroll.bm2"), RollBytes(2, 0)},
            {QStringLiteral("Junk/ships.bmp"), QByteArrayLiteral("this is no picture at all")},
            {QStringLiteral("Short/ships.bm2"), truncated},
            {QStringLiteral("Huge/ships.bm2"), SheetBytes(3)},
            {QStringLiteral("Huge/shroll.bm2"), QByteArray(16 * 1024 * 1024 + 1, '\0')},
            // The scan looks at .bm2 first: a right .bmp does not save a wrong .bm2.
            {QStringLiteral("Shadow/ships.bm2"), EncodeBitmap(MakeSheet(4, 360, 1000))},
            {QStringLiteral("Shadow/ships.bmp"), SheetBytes(4)}} +
        SetEntries(QStringLiteral("BadRoll"), 5) +
        std::vector<ArchiveEntry>{
            {QStringLiteral("BadRoll/weroll.bmp"), EncodeBitmap(MakeRoll(1, 360, 1152))},
            {QStringLiteral("RollsOnly/wbroll.bm2"), RollBytes(6, 0)}};
    // The sets' own rolls are .bm2; the wrong-sized .bmp roll must count only when no .bm2
    // exists, so BadRoll's weroll.bm2 goes.
    std::vector<ArchiveEntry> kept;
    for (const ArchiveEntry& e : entries)
        if (e.path != u"BadRoll/weroll.bm2") kept.push_back(e);
    main().fraCollection_OLEDragDrop(
        {archive(QStringLiteral("mixed bag.zip"), ArchiveFormat::Zip, kept)});

    const QString source = QStringLiteral(" (mixed bag.zip): ");
    const QStringList summary = {
        QStringLiteral("ShipSet(s) added to collection: [Good]"),
        QStringLiteral("Not added:"),
        QStringLiteral("[Wide]") + source +
            QStringLiteral("ships.bm2 is 400 x 1152 pixels, not 360 x 1152"),
        QStringLiteral("[Junk]") + source +
            QStringLiteral("ships.bmp is not a picture the program can read"),
        QStringLiteral("[Short]") + source +
            QStringLiteral("ships.bm2 is not a picture the program can read"),
        QStringLiteral("[Huge]") + source + QStringLiteral("shroll.bm2 is larger than 16 MB"),
        QStringLiteral("[Shadow]") + source +
            QStringLiteral("ships.bm2 is 360 x 1000 pixels, not 360 x 1152"),
        QStringLiteral("[BadRoll]") + source +
            QStringLiteral("weroll.bmp is 360 x 1152 pixels, not 360 x 1440")};
    EXPECT_EQ(shell().texts(), QStringList{summary.join(QStringLiteral("\r\n"))});
    EXPECT_EQ(QDir(shipsets()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Good"), SetName(0)}));
    EXPECT_EQ(main().CollectionNames, (QStringList{QStringLiteral("Good"), SetName(0)}));
}

TEST_F(AddSetsTest, LinksAndPathsOutOfTheFolderAreNeverFollowed) {
    startWith(1, true);
    // A valid sheet and roll outside the collection, which links point at.
    const QString outside = download(QStringLiteral("outside"));
    WriteBytes(outside + QStringLiteral("/ships.bm2"), SheetBytes(7));
    WriteBytes(outside + QStringLiteral("/wbroll.bm2"), RollBytes(7, 0));
    const QStringList programBefore = Tree(folder.path);
    const QStringList downloadsBefore = Tree(downloads->path());

    std::vector<ArchiveEntry> mixed = SetEntries(QStringLiteral("Mixed"), 8);
    mixed.erase(mixed.begin() + 1);  // its wbroll is a link
    const std::vector<ArchiveEntry> entries =
        std::vector<ArchiveEntry>{{QStringLiteral("Linked/ships.bm2"),
                                   {},
                                   ArchiveEntry::Kind::Symlink,
                                   outside + QStringLiteral("/ships.bm2")},
                                  {QStringLiteral("Mixed/wbroll.bm2"),
                                   {},
                                   ArchiveEntry::Kind::Symlink,
                                   QStringLiteral("../../outside/wbroll.bm2")},
                                  {QStringLiteral("../Escaped/ships.bm2"), SheetBytes(9)},
                                  {QStringLiteral("Set/../../Escaped2/ships.bm2"), SheetBytes(9)},
                                  {outside + QStringLiteral("/Absolute/ships.bm2"), SheetBytes(9)},
                                  {QStringLiteral("..\\Backslashed\\ships.bm2"), SheetBytes(9)}} +
        mixed +
        std::vector<ArchiveEntry>{{QStringLiteral("Hard/ships.bm2"),
                                   {},
                                   ArchiveEntry::Kind::Hardlink,
                                   QStringLiteral("Mixed/ships.bm2")}};
    const QString tar = archive(QStringLiteral("links.tar"), ArchiveFormat::Tar, entries);
    const QString zip = archive(QStringLiteral("dots.zip"), ArchiveFormat::Zip,
                                {{QStringLiteral("../Up/ships.bm2"), SheetBytes(9)},
                                 {outside + QStringLiteral("/Abs/ships.bm2"), SheetBytes(9)}});
    const QStringList downloadsWithArchives = Tree(downloads->path());
    main().fraCollection_OLEDragDrop({tar, zip});

    // Only Mixed's regular files; its linked roll is missing and the add writes a flat one.
    // Every entry named like a set's picture that was passed over is named, with the reason.
    const QString out = QStringLiteral(" leads out of the archive (\"..\" or a path from the top)");
    const QStringList summary = {
        QStringLiteral("ShipSet(s) added to collection: [Mixed]"), QStringLiteral("Not added:"),
        QStringLiteral("[dots.zip]: holds no ship set (no ships.bm2 or ships.bmp)"),
        QStringLiteral("Left out:"), QStringLiteral("[links.tar]: Linked/ships.bm2 is a link"),
        QStringLiteral("[links.tar]: Mixed/wbroll.bm2 is a link"),
        QStringLiteral("[links.tar]: ../Escaped/ships.bm2") + out,
        QStringLiteral("[links.tar]: Set/../../Escaped2/ships.bm2") + out,
        QStringLiteral("[links.tar]: ") + outside + QStringLiteral("/Absolute/ships.bm2") + out,
#ifdef _WIN32
        // libarchive reads a backslash as the separator it is on Windows.
        QStringLiteral("[links.tar]: ../Backslashed/ships.bm2") + out,
#else
        QStringLiteral("[links.tar]: ..\\Backslashed\\ships.bm2") + out,
#endif
        QStringLiteral("[links.tar]: Hard/ships.bm2 is a link"),
        QStringLiteral("[dots.zip]: ../Up/ships.bm2") + out,
        QStringLiteral("[dots.zip]: ") + outside + QStringLiteral("/Abs/ships.bm2") + out};
    EXPECT_EQ(shell().texts(), QStringList{summary.join(QStringLiteral("\r\n"))});
    EXPECT_EQ(program->problems(),
              QStringList{QStringLiteral("Mixed: roll missing: a flat roll was written (wbroll)")});
    EXPECT_EQ(Tree(shipsets() + QStringLiteral("/Mixed")),
              Sorted(Files(QStringLiteral("ships.bm2"), QStringLiteral("p2222222"))));
    EXPECT_EQ(ReadBytes(setFile(QStringLiteral("Mixed"), QStringLiteral("wbroll.bmp"))),
              EncodeBitmap(FlatRoll(MakeSheet(8), 0)));
    // Nothing changed outside the collection: not in the program's folder, not beside it.
    QStringList programAfter = Tree(folder.path);
    programAfter.removeIf([](const QString& p) { return p.startsWith(u"Shipsets/Mixed"); });
    EXPECT_EQ(programAfter, programBefore);
    EXPECT_EQ(Tree(downloads->path()), downloadsWithArchives);
    EXPECT_EQ(downloadsWithArchives.size(), downloadsBefore.size() + 2);
    EXPECT_EQ(ReadBytes(outside + QStringLiteral("/ships.bm2")), SheetBytes(7));
}

TEST_F(AddSetsTest, AnArchiveExpandingBeyond200MBIsRefusedWhole) {
    startWith(1, true);
    // A complete set, then more than 200 MB of other files (each within the 16 MB a file).
    std::vector<ArchiveEntry> entries = SetEntries(QStringLiteral("Fine"), 1);
    for (int i = 0; i < 13; ++i)
        entries.push_back(
            {QStringLiteral("sounds/%1.wav").arg(i), QByteArray(16 * 1024 * 1024, 'x')});
    main().fraCollection_OLEDragDrop(
        {archive(QStringLiteral("bomb.zip"), ArchiveFormat::Zip, entries)});

    EXPECT_EQ(shell().texts(),
              QStringList{QStringLiteral("No ShipSet added to collection\r\nNot added:\r\n"
                                         "[bomb.zip]: unpacks to more than 200 MB")});
    EXPECT_EQ(Tree(shipsets()).filter(QStringLiteral("Fine")), QStringList());
    EXPECT_TRUE(noStages());
}

struct NamingCase {
    const char* what;
    QString folderName;
    std::vector<QString> typed;                      // what the player types, in order
    std::vector<std::pair<QString, QString>> asked;  // messages and input boxes: text, title
    QString addedAs;                                 // empty when skipped
};

TEST_F(AddSetsTest, TakenOrInvalidNamesAreAskedForAgainAndCancelSkips) {
    const auto exists = [](const QString& name) {
        return std::pair{QStringLiteral("Folder [") + name + QStringLiteral("] allready Exists"),
                         QStringLiteral("Error : Folder Exists")};
    };
    const std::pair<QString, QString> invalid{
        QStringLiteral(
            "Invalid Folder Name. Folder names cannot contain special characters. /\\:?*<>|"),
        QStringLiteral("Error : Invalid Name")};
    const auto invalidBecause = [](const char* reason) {
        return std::pair{QStringLiteral("Invalid Folder Name. ") + QString::fromLatin1(reason),
                         QStringLiteral("Error : Invalid Name")};
    };
    const std::pair<QString, QString> input{QStringLiteral("Enter A Name for the New Shipset"),
                                            QStringLiteral("ShipSet Name")};
    const std::vector<NamingCase> cases = {
        {"a taken name in another case, then a new one",
         QStringLiteral("set0"),
         {QStringLiteral("Fresh")},
         {exists(QStringLiteral("set0")), input},
         QStringLiteral("Fresh")},
        {"a taken name, then Cancel",
         QStringLiteral("SET1"),
         {QString()},
         {exists(QStringLiteral("SET1")), input},
         {}},
        {"an invalid name, a taken one, a leading dot, then a good one",
         QStringLiteral("Bad:Name"),
         {SetName(1), QStringLiteral(".hidden"), QStringLiteral("a/b"),
          QStringLiteral("Good Name")},
         {invalid, input, exists(SetName(1)), input,
          invalidBecause(
              "Folder names cannot start with a dot: the collection does not show such folders."),
          input, invalid, input},
         QStringLiteral("Good Name")},
        {"a device name",
         QStringLiteral("con"),
         {QStringLiteral("Console")},
         {invalidBecause("CON is a device name that Windows reserves, alone or before a dot."),
          input},
         QStringLiteral("Console")},
    };
    for (const NamingCase& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        world.startWith(2, true);
        world.main().cmdAll_Click(1);  // a pending mix
        TestShell& sh = world.shell();
        sh.answers.push_back(Answer::Discard);  // to the question before the add
        for (const QString& text : c.typed) sh.inputs.push_back(text);
        // Windows has no file named after a device: the archive holding "con" is named
        // otherwise there.
        const bool unnamable = c.folderName == u"Bad:Name" ||
                               (kNativePathStyle == PathStyle::Windows && c.folderName == u"con");
        const QString path =
            archive(unnamable ? QStringLiteral("bad.zip") : c.folderName + QStringLiteral(".zip"),
                    ArchiveFormat::Zip, SetEntries(c.folderName, 3));
        world.main().fraCollection_OLEDragDrop({path});

        ASSERT_TRUE(TookAddQuestion(sh, u'[' + QFileInfo(path).fileName() + u']'));
        ASSERT_EQ(sh.messages.size(), c.asked.size() + 1);
        for (size_t i = 0; i < c.asked.size(); ++i) {
            EXPECT_EQ(sh.messages[i].text, c.asked[i].first) << i;
            EXPECT_EQ(sh.messages[i].title, c.asked[i].second) << i;
        }
        // Each name box opens holding the name just refused, to be mended.
        QString refused = c.folderName;
        size_t box = 0;
        for (size_t i = 0; i < c.asked.size(); ++i) {
            if (c.asked[i] != input) continue;
            EXPECT_EQ(sh.messages[i].typed, refused) << i;
            refused = c.typed[box++];
        }
        EXPECT_TRUE(sh.inputs.empty());
        const QString root = world.folder.file(QStringLiteral("Shipsets"));
        if (c.addedAs.isEmpty()) {
            EXPECT_EQ(sh.messages.back().text,
                      QStringLiteral("No ShipSet added to collection\r\nNot added:\r\n[") +
                          c.folderName + QStringLiteral("] (") + QFileInfo(path).fileName() +
                          QStringLiteral("): skipped, no name given"));
            EXPECT_EQ(world.main().CollectionCount, 2);
            EXPECT_TRUE(world.main().cmdCancel.enabled) << "the mix stays when nothing is added";
        } else {
            EXPECT_EQ(sh.messages.back().text,
                      QStringLiteral("ShipSet(s) added to collection: [") + c.addedAs + u']');
            EXPECT_EQ(ReadBytes(root + u'/' + c.addedAs + QStringLiteral("/ships.bm2")),
                      SheetBytes(3));
            EXPECT_EQ(world.main().CollectionCount, 3);
            EXPECT_FALSE(world.main().cmdCancel.enabled);
        }
        EXPECT_EQ(Tree(root).filter(QStringLiteral(".vantorix")), QStringList());
    }
}

TEST_F(AddSetsTest, AFolderIsSearchedLikeAnArchiveWithoutFollowingLinks) {
    if (!CanMakeSymlinks()) GTEST_SKIP() << kNoSymlinks;
    startWith(1, true);
    const QString outside = download(QStringLiteral("elsewhere"));
    WriteBytes(outside + QStringLiteral("/wbroll.bm2"), RollBytes(7, 0));
    const QString pack = download(QStringLiteral("Pack"));
    WriteBytes(pack + QStringLiteral("/notes.txt"), "read me");
    WriteBytes(pack + QStringLiteral("/Fancy/SHIPS.BMP"), SheetBytes(4));
    for (int s = 1; s < 8; ++s)
        WriteBytes(pack + QStringLiteral("/Fancy/") + kRolls[s].toUpper() + QStringLiteral(".Bm2"),
                   RollBytes(4, s));
    fs::create_symlink(QFile::encodeName(outside + QStringLiteral("/wbroll.bm2")).toStdString(),
                       QFile::encodeName(pack + QStringLiteral("/Fancy/wbroll.bm2")).toStdString());
    fs::create_directory_symlink(QFile::encodeName(outside).toStdString(),
                                 QFile::encodeName(pack + QStringLiteral("/Linked")).toStdString());
    WriteBytes(outside + QStringLiteral("/ships.bm2"), SheetBytes(7));
    const QString solo = download(QStringLiteral("Solo"));
    WriteBytes(solo + QStringLiteral("/ships.bm2"), SheetBytes(5));

    main().fraCollection_OLEDragDrop({pack, solo + u'/'});

    // Missing rolls are written flat, as the scan would; the linked roll is named.
    EXPECT_EQ(shell().texts(),
              QStringList{QStringLiteral("ShipSet(s) added to collection: [Fancy], [Solo]\r\n"
                                         "Left out:\r\n[Pack]: Fancy/wbroll.bm2 is a link")});
    EXPECT_EQ(program->problems(),
              (QStringList{
                  QStringLiteral("Fancy: roll missing: a flat roll was written (wbroll)"),
                  QStringLiteral("Solo: no rolls: flat rolls were written for all eight ships")}));
    EXPECT_EQ(Tree(shipsets() + QStringLiteral("/Fancy")),
              Sorted(Files(QStringLiteral("ships.bmp"), QStringLiteral("p2222222"))));
    EXPECT_EQ(ReadBytes(setFile(QStringLiteral("Fancy"), QStringLiteral("jvroll.bm2"))),
              RollBytes(4, 1));
    EXPECT_EQ(main().CollectionNames,
              (QStringList{QStringLiteral("Fancy"), SetName(0), QStringLiteral("Solo")}));
    EXPECT_TRUE(noStages());
}

TEST_F(AddSetsTest, AddingDropsTheMixRescansAndPagesToTheFirstNewSet) {
    startWith(10, true);
    main().cmdAll_Click(0);
    ASSERT_TRUE(main().cmdSave.enabled);
    shell().answers = {Answer::Discard};
    main().fraCollection_OLEDragDrop(
        {archive(QStringLiteral("z.zip"), ArchiveFormat::Zip,
                 SetEntries(QStringLiteral("Zed"), 40) + SetEntries(QStringLiteral("Yak"), 41))});

    EXPECT_EQ(shell().texts(),
              (QStringList{AddQuestion(QStringLiteral("[z.zip]")),
                           QStringLiteral("ShipSet(s) added to collection: [Zed], [Yak]")}));
    EXPECT_EQ(main().CollectionCount, 12);
    // Yak is the first of the two in the list (index 10): the page shows it as far up as the
    // list allows.
    EXPECT_EQ(main().PageOffset, 4);
    EXPECT_EQ(main().lblCollName[6].caption, QStringLiteral("Yak"));
    EXPECT_EQ(main().lblCollName[7].caption, QStringLiteral("Zed"));
    EXPECT_TRUE(rowShows(6, 41));
    EXPECT_TRUE(rowShows(7, 40));
    EXPECT_TRUE(main().cmdCollUp.enabled);
    EXPECT_FALSE(main().cmdCollDown.enabled);
    EXPECT_EQ(main().fraCollection.caption,
              QStringLiteral("Collection : 12 Shipset(s) : 96 Ships"));
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(program->app.SlotAssignment[static_cast<size_t>(s)], SlotRecord{});
        EXPECT_TRUE(
            ShowsFrame(main().picThumbCurrent[static_cast<size_t>(s)].image, kGameSeed, s, 0));
    }
    EXPECT_FALSE(main().cmdSave.enabled);
    EXPECT_FALSE(main().cmdCancel.enabled);
    EXPECT_TRUE(main().cmdSaveAs.enabled);
}

TEST_F(AddSetsTest, LargeArchivesShowProgressAndCancelAddsNothing) {
    startWith(1, true);
    main().cmdAll_Click(0);
    const QString big = archive(QStringLiteral("big.zip"), ArchiveFormat::ZipStored,
                                SetEntries(QStringLiteral("Big"), 2));
    ASSERT_GT(QFileInfo(big).size(), kProgressFromBytes);

    shell().cancelProgressAfter = 3;  // while the archive is listed: nothing is asked yet
    main().fraCollection_OLEDragDrop({big});
    EXPECT_TRUE(shell().messages.empty());
    ASSERT_EQ(shell().progress.size(), 1u);
    EXPECT_EQ(shell().progress[0].title, QStringLiteral("Add Ship Set"));
    EXPECT_EQ(shell().progress[0].maximum, kProgressSteps);
    EXPECT_FALSE(shell().progress[0].open);
    EXPECT_EQ(QDir(shipsets()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{SetName(0)});
    EXPECT_TRUE(main().cmdCancel.enabled) << "the mix stays";

    shell().cancelProgressAfter = -1;
    shell().answers = {Answer::Discard};
    main().fraCollection_OLEDragDrop({big});
    EXPECT_TRUE(TookAddQuestion(shell(), QStringLiteral("[big.zip]")));
    EXPECT_EQ(shell().texts(),
              QStringList{QStringLiteral("ShipSet(s) added to collection: [Big]")});
    ASSERT_EQ(shell().progress.size(), 2u);
    const std::vector<int>& values = shell().progress[1].values;
    ASSERT_GT(values.size(), 3u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(values.back(), kProgressSteps);
    EXPECT_FALSE(shell().progress[1].open);
}

TEST_F(AddSetsTest, SourcesThatHoldNoSetAreNamedInOneSummary) {
    startWith(1, true);
    const QString notes = download(QStringLiteral("notes.txt"));
    WriteBytes(notes, "just some text, and longer than a header of any archive format......");
    QByteArray damaged;
    {
        const QString whole = archive(QStringLiteral("whole.tar.gz"), ArchiveFormat::TarGz,
                                      SetEntries(QStringLiteral("Cut"), 1));
        damaged = ReadBytes(whole);
        damaged.truncate(damaged.size() / 2);
        QFile::remove(whole);
    }
    const QString cut = download(QStringLiteral("cut.tar.gz"));
    WriteBytes(cut, damaged);
    const QString empty = archive(QStringLiteral("empty.zip"), ArchiveFormat::Zip,
                                  {{QStringLiteral("readme.txt"), QByteArrayLiteral("nothing")}});
    const QString good = archive(QStringLiteral("good.zip"), ArchiveFormat::Zip, SetEntries({}, 3));

    shell().chosen.push_back(good);
    main().mnuAddSet_Click();
    ASSERT_EQ(shell().windowLog.filter(QStringLiteral("choose")),
              QStringList{QStringLiteral("choose Add Ship Set")});
    ASSERT_EQ(shell().texts(),
              QStringList{QStringLiteral("ShipSet(s) added to collection: [good]")});
    shell().messages.clear();
    main().mnuAddSet_Click();  // the chooser cancelled
    EXPECT_TRUE(shell().messages.empty());

    main().fraCollection_OLEDragDrop(
        {notes, cut, empty, download(QStringLiteral("gone.zip")), good});
    ASSERT_EQ(shell().messages.size(), 3u);
    EXPECT_EQ(shell().messages[0].text, QStringLiteral("Folder [good] allready Exists"));
    EXPECT_EQ(shell().messages[1].title, QStringLiteral("ShipSet Name"));
    const QStringList lines = shell().messages[2].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("No ShipSet added to collection"));
    EXPECT_EQ(lines[1], QStringLiteral("Not added:"));
    EXPECT_TRUE(lines[2].startsWith(
        QStringLiteral("[notes.txt]: is not an archive the program can read (")))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("[cut.tar.gz]: is damaged")))
        << lines[3].toStdString();
    EXPECT_EQ(lines[4],
              QStringLiteral("[empty.zip]: holds no ship set (no ships.bm2 or ships.bmp)"));
    EXPECT_EQ(lines[5], QStringLiteral("[gone.zip]: cannot be found"));
    EXPECT_EQ(lines[6], QStringLiteral("[good] (good.zip): skipped, no name given"));
    EXPECT_TRUE(noStages());
}

// "Add This Folder" on the top of the file system: a folder with no name of its own is named
// by its path and refused, without a search of the whole drive; a set beside it is added.
TEST_F(AddSetsTest, AFolderWithNoNameOfItsOwnIsRefusedByItsPath) {
    startWith(1, true);
    const QStringList before = Tree(shipsets());
    const QString refused =
        u'[' + DisplayPath(QStringLiteral("/")) +
        QStringLiteral("]: is a whole drive; choose the folder that holds the sets");

    shell().chosen.push_back(QStringLiteral("/"));
    main().mnuAddSet_Click();
    EXPECT_EQ(
        shell().texts(),
        QStringList{QStringLiteral("No ShipSet added to collection\r\nNot added:\r\n") + refused});
    EXPECT_EQ(Tree(shipsets()), before);

    shell().messages.clear();
    const QString beside = download(QStringLiteral("Beside"));
    ASSERT_TRUE(QDir().mkpath(beside));
    WriteBytes(beside + QStringLiteral("/ships.bm2"), SheetBytes(4));
    for (int k = 0; k < 8; ++k)
        WriteBytes(beside + u'/' + kRolls[k] + QStringLiteral(".bm2"), RollBytes(4, k));
    main().fraCollection_OLEDragDrop({QStringLiteral("/"), beside});
    EXPECT_EQ(shell().texts(),
              QStringList{QStringLiteral("ShipSet(s) added to collection: [Beside]\r\n"
                                         "Not added:\r\n") +
                          refused});
    EXPECT_TRUE(noStages());
}

TEST_F(AddSetsTest, HalfMadeSetsOfAKilledRunStayHiddenAndGoAtTheNextAdd) {
    startWith(1, true);
    // Runs killed while adding (after this one started) left their hidden folders, holding a
    // complete-looking sheet; a run still adding has one too.
    const OtherRun killed(folder.path, OtherRun::State::Ended);
    const OtherRun adding(folder.path, OtherRun::State::Live);
    const QString dead = shipsets() + u'/' + killed.name(TransientKind::AddStage);
    const QString alive = shipsets() + u'/' + adding.name(TransientKind::AddStage);
    WriteBytes(dead + QStringLiteral("/ships.bm2"), SheetBytes(1));
    WriteBytes(alive + QStringLiteral("/ships.bm2"), SheetBytes(1));
    EXPECT_EQ(main().CollectionNames, QStringList{SetName(0)});

    main().fraCollection_OLEDragDrop(
        {archive(QStringLiteral("New.zip"), ArchiveFormat::Zip, SetEntries({}, 2))});
    EXPECT_EQ(shell().texts(),
              QStringList{QStringLiteral("ShipSet(s) added to collection: [New]")});
    EXPECT_FALSE(QFileInfo::exists(dead));
    EXPECT_TRUE(QFileInfo::exists(alive + QStringLiteral("/ships.bm2")));
    EXPECT_EQ(main().CollectionNames, (QStringList{QStringLiteral("New"), SetName(0)}));
}

// Sets made cheaply: pictures of the right sizes, 62 bytes each (TinyBitmap).
std::vector<ArchiveEntry> TinySets(int count, bool rolls,
                                   const QString& prefix = QStringLiteral("s")) {
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < count; ++i) {
        const QString folder = prefix + QString::number(i) + u'/';
        entries.push_back({folder + QStringLiteral("ships.bm2"), TinyBitmap(360, 1152, i)});
        if (rolls)
            for (const QString& roll : kRolls)
                entries.push_back(
                    {folder + roll + QStringLiteral(".bm2"), TinyBitmap(360, 1440, i)});
    }
    return entries;
}

// The caps count what the add writes, flat rolls included: 17 sets without rolls would write
// 17 sheets of 62 bytes and 136 flat rolls of 1.5 MB, 202 MB, so an archive of 2 KB is refused
// before anything is written, with one message; 16 such sets are added, each with its eight
// flat rolls already in its hidden folder, and the rescan writes none.
TEST_F(AddSetsTest, FlatRollsCountInTheCapAndAreWrittenWhileStaging) {
    startWith(1, true);
    const QStringList before = Tree(folder.path);
    const QString many =
        archive(QStringLiteral("sheets.tar.gz"), ArchiveFormat::TarGz, TinySets(17, false));
    ASSERT_LT(QFileInfo(many).size(), 4096);
    std::vector<QStringList> seenWhileAdding;
    shell().onProcessEvents = [&] { seenWhileAdding.push_back(Tree(shipsets())); };
    main().fraCollection_OLEDragDrop({many});

    ASSERT_EQ(shell().messages.size(), 1u);
    EXPECT_EQ(shell().messages[0].title, QStringLiteral("Error : Too Large"));
    EXPECT_EQ(shell().messages[0].text,
              QStringLiteral("No ShipSet added to collection: the 17 ship set(s) in "
                             "[sheets.tar.gz] would write %1 MB into the collection, more than "
                             "the 200 MB one add may write. A flat roll is written for every "
                             "roll a set lacks: 12 MB for a set without rolls.")
                  .arg((17 * (62 + 8 * FlatRollBytes()) + 1024 * 1024 - 1) / (1024 * 1024)));
    EXPECT_EQ(Tree(folder.path), before) << "nothing written, not even a hidden folder";
    for (const QStringList& seen : seenWhileAdding) EXPECT_EQ(seen, Tree(shipsets()));
    EXPECT_TRUE(program->problems().isEmpty());
    EXPECT_EQ(main().CollectionCount, 1);

    // Under the cap. The name of the first set is taken, so the player is asked while the
    // sets are staged: the hidden folder then holds the flat rolls already.
    shell().messages.clear();
    shell().onProcessEvents = nullptr;
    ASSERT_TRUE(QDir().mkpath(shipsets() + QStringLiteral("/s0")));
    QStringList stagedWhenAsked;
    shell().onMessage = [&](const QString& text) {
        if (!text.startsWith(QStringLiteral("Folder [s0]"))) return;
        for (const QString& entry : Tree(shipsets()))
            if (entry.startsWith(kTransientPrefix) && entry.count(u'/') == 1)
                stagedWhenAsked.push_back(entry.section(u'/', 1));
    };
    shell().inputs.push_back(QStringLiteral("First"));
    main().fraCollection_OLEDragDrop(
        {archive(QStringLiteral("fewer.tar.gz"), ArchiveFormat::TarGz, TinySets(16, false))});
    QStringList rollFiles;
    for (const QString& roll : kRolls) rollFiles.push_back(roll + QStringLiteral(".bmp"));
    EXPECT_EQ(Sorted(stagedWhenAsked).filter(QStringLiteral("roll")),
              Sorted(rollFiles + rollFiles + rollFiles + rollFiles + rollFiles + rollFiles +
                     rollFiles + rollFiles + rollFiles + rollFiles + rollFiles + rollFiles +
                     rollFiles + rollFiles + rollFiles + rollFiles));
    ASSERT_EQ(shell().messages.size(), 3u);  // the taken name, the name box, the summary
    EXPECT_TRUE(shell().messages[2].text.startsWith(
        QStringLiteral("ShipSet(s) added to collection: [First], [s1], [s2]")));
    EXPECT_EQ(main().CollectionCount, 17);
    // One line a set, from the add: the rescan found every roll there.
    QStringList mended;
    for (int i = 0; i < 16; ++i)
        mended.push_back((i == 0 ? QStringLiteral("First") : QStringLiteral("s%1").arg(i)) +
                         QStringLiteral(": no rolls: flat rolls were written for all eight ships"));
    // The add places its sets into the collection the program holds, without reading the
    // others again: the empty folder made behind its back is told at the next full scan.
    EXPECT_EQ(program->problems(), mended);
    const QImage sheet = LoadPicture(setFile(QStringLiteral("s5"), QStringLiteral("ships.bm2")));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(ReadBytes(setFile(QStringLiteral("s5"), kRolls[k] + QStringLiteral(".bmp"))),
                  EncodeBitmap(FlatRoll(sheet, k)))
            << k;
    EXPECT_EQ(QFileInfo(setFile(QStringLiteral("s5"), QStringLiteral("wbroll.bmp"))).size(),
              FlatRollBytes());
    EXPECT_TRUE(noStages());
}

// Within a test the program folder lives in memory where the system offers it, so that the
// 27,000 files of 3,000 sets, each synced to disk by the writer, cost what the add itself does.
struct InMemoryTemp {
#ifdef _WIN32
    // Under Wine the host's memory folder is on its drive Z:; Windows takes TMP first.
    static constexpr const char* kVariable = "TMP";
    static constexpr const char* kMemory = "Z:/dev/shm";
#else
    static constexpr const char* kVariable = "TMPDIR";
    static constexpr const char* kMemory = "/dev/shm";
#endif
    InMemoryTemp() : saved(qgetenv(kVariable)), had(qEnvironmentVariableIsSet(kVariable)) {
        if (QFileInfo(QString::fromLatin1(kMemory)).isWritable()) qputenv(kVariable, kMemory);
    }
    ~InMemoryTemp() {
        if (had)
            qputenv(kVariable, saved);
        else
            qunsetenv(kVariable);
    }
    QByteArray saved;
    bool had;
};

// Events run between sets: a timer fires during an add of 3,000 tiny sets, behind the
// progress dialog, which moves at least once a set and ends full.
TEST(AddSetsEvents, ATimerFiresDuringAnAddOfThreeThousandSets) {
    const InMemoryTemp memory;
    World world;
    world.startWith(1, true);
    QTemporaryDir downloads;
    const QString path = downloads.filePath(QStringLiteral("many.tar.gz"));
    ASSERT_TRUE(WriteArchive(path, ArchiveFormat::TarGz, TinySets(3000, true)));

    int fired = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start();
    // The event loop runs as the dialog runs it: every few milliseconds while it is moved.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    world.shell().onProcessEvents = [&] {
        if (sinceEvents.elapsed() < 5) return;
        QCoreApplication::processEvents();
        sinceEvents.start();
    };
    world.main().fraCollection_OLEDragDrop({path});
    timer.stop();

    ASSERT_EQ(world.shell().progress.size(), 1u);
    const TestShell::ProgressShown& shown = world.shell().progress[0];
    EXPECT_FALSE(shown.open);
    EXPECT_GE(shown.values.size(), 3000u);
    EXPECT_TRUE(std::is_sorted(shown.values.begin(), shown.values.end()));
    EXPECT_EQ(shown.values.back(), kProgressSteps);
    EXPECT_GE(world.shell().processEventsCalls, 3000);
    EXPECT_GT(fired, 0);
    EXPECT_EQ(world.main().CollectionCount, 3001);
}

// Many small sets show the progress dialog (a small archive, but 40 sets), and Cancel answers
// at any moment, while reading, checking or renaming into place: the collection stays as it
// was, no box opens, no hidden folder is left.
TEST_F(AddSetsTest, ManySmallSetsShowProgressAndCancelAnswersThroughout) {
    startWith(1, true);
    main().cmdAll_Click(0);
    const QString small =
        archive(QStringLiteral("small.zip"), ArchiveFormat::Zip, TinySets(40, true));
    ASSERT_LT(QFileInfo(small).size(), kProgressFromBytes);

    // Once through, to know how often the bar moves.
    size_t moves = 0;
    {
        World other;
        other.startWith(1, true);
        other.main().fraCollection_OLEDragDrop({small});
        ASSERT_EQ(other.shell().progress.size(), 1u);
        moves = other.shell().progress[0].values.size();
        EXPECT_EQ(other.main().CollectionCount, 41);
    }
    ASSERT_GT(moves, 80u);  // a set's staging and its renaming move it at least once each

    const QStringList before = Tree(shipsets());
    for (const size_t at : {size_t{1}, moves / 3, moves / 2, moves - 10, moves - 1}) {
        SCOPED_TRACE(at);
        shell().progress.clear();
        shell().cancelProgressAfter = static_cast<int>(at);
        shell().answers = {Answer::Discard};
        main().fraCollection_OLEDragDrop({small});
        // A Cancel while the archive is listed comes before the question about the mix.
        if (shell().answers.empty()) {
            EXPECT_TRUE(TookAddQuestion(shell(), QStringLiteral("[small.zip]")));
        }
        ASSERT_EQ(shell().progress.size(), 1u);
        EXPECT_EQ(shell().progress[0].values.size(), at) << "Cancel answers at once";
        EXPECT_FALSE(shell().progress[0].open);
        EXPECT_TRUE(shell().messages.empty());
        EXPECT_EQ(Tree(shipsets()), before);
        EXPECT_EQ(main().CollectionCount, 1);
        EXPECT_TRUE(main().cmdCancel.enabled) << "the mix stays";
    }
}

// A large add's summary names at most a screenful: 60 sets added, 8 refused and 3 entries
// left out give 25 names in the box, and the window lists every part the box cut.
TEST_F(AddSetsTest, TheSummaryNamesAScreenfulAndTheWindowTheRest) {
    startWith(1, true);
    std::vector<ArchiveEntry> entries = TinySets(60, true);
    for (int i = 0; i < 8; ++i)
        entries.push_back({QStringLiteral("wide%1/ships.bm2").arg(i), TinyBitmap(361, 1152)});
    entries.push_back({QStringLiteral("s1/SHIPS.BM2"), TinyBitmap(360, 1152, 99)});
    entries.push_back({QStringLiteral("s2/WBRoll.bm2"), TinyBitmap(360, 1440, 99)});
    entries.push_back({QStringLiteral("s3/link/ships.bm2"),
                       {},
                       ArchiveEntry::Kind::Symlink,
                       QStringLiteral("../ships.bm2")});
    main().fraCollection_OLEDragDrop(
        {archive(QStringLiteral("big pack.tar"), ArchiveFormat::Tar, entries)});

    ASSERT_EQ(shell().messages.size(), 1u);
    const QStringList box = shell().messages[0].text.split(QStringLiteral("\r\n"));
    QStringList added;
    for (int i = 0; i < 60; ++i) added.push_back(QStringLiteral("s%1").arg(i));
    QStringList refused;
    for (int i = 0; i < 8; ++i)
        refused.push_back(QStringLiteral("[wide%1] (big pack.tar): ships.bm2 is 361 x 1152 "
                                         "pixels, not 360 x 1152")
                              .arg(i));
    const QStringList leftOut = {
        QStringLiteral("[big pack.tar]: s1/SHIPS.BM2 is a second ships.bm2 in its folder (names "
                       "match in any letter case)"),
        QStringLiteral("[big pack.tar]: s2/WBRoll.bm2 is a second wbroll.bm2 in its folder "
                       "(names match in any letter case)"),
        QStringLiteral("[big pack.tar]: s3/link/ships.bm2 is a link")};
    // Five names each first; the refusals and the left-out entries take what is left before
    // the added sets do: 8 + 3, then 14 added sets.
    QStringList shownAdded = added.mid(0, 14);
    const QStringList expected =
        QStringList{QStringLiteral("ShipSet(s) added to collection: [") +
                        shownAdded.join(QStringLiteral("], [")) + u']',
                    QStringLiteral("... and 46 more; the Ship Sets Added window lists them all"),
                    QStringLiteral("Not added:")} +
        refused + QStringList{QStringLiteral("Left out:")} + leftOut;
    EXPECT_EQ(box, expected);

    ASSERT_TRUE(main().problems);
    EXPECT_EQ(main().problems->caption, QStringLiteral("Ship Sets Added"));
    EXPECT_TRUE(main().problems->lblIntro.caption.startsWith(
        QStringLiteral("60 ship set(s) added, 8 not added, 3 file(s) left out")));
    QStringList listed;
    for (const QString& name : added)
        listed.push_back(name + QStringLiteral(": added to collection"));
    EXPECT_EQ(program->problems(), listed);
    // The first file of a name is the set's.
    EXPECT_EQ(ReadBytes(setFile(QStringLiteral("s1"), QStringLiteral("ships.bm2"))),
              TinyBitmap(360, 1152, 1));
    EXPECT_EQ(ReadBytes(setFile(QStringLiteral("s2"), QStringLiteral("wbroll.bm2"))),
              TinyBitmap(360, 1440, 2));
    EXPECT_EQ(main().CollectionCount, 61);
}

// A folder's entries left out: a second file of a name in another letter case (where the file
// system tells them apart) and something that is no regular file.
TEST_F(AddSetsTest, AFoldersLeftOutEntriesAreNamedWithTheReason) {
    startWith(1, true);
    const QString pack = download(QStringLiteral("Pack"));
    WriteBytes(pack + QStringLiteral("/Blue/ships.bm2"), TinyBitmap(360, 1152, 1));
    for (const QString& roll : kRolls)
        WriteBytes(pack + QStringLiteral("/Blue/") + roll + QStringLiteral(".bm2"),
                   TinyBitmap(360, 1440, 1));
#ifdef _WIN32
    GTEST_SKIP() << "names in another letter case are one name on Windows, and it has no named "
                    "pipe (a folder of a roll's name is searched as a folder, not left out)";
#else
    WriteBytes(pack + QStringLiteral("/Blue/SHIPS.bm2"), TinyBitmap(360, 1152, 2));
    ASSERT_EQ(
        ::mkfifo(QFile::encodeName(pack + QStringLiteral("/Blue/weroll.BMP")).constData(), 0644),
        0);
    main().fraCollection_OLEDragDrop({pack});
    // Listed in name order: "SHIPS.bm2" comes before "ships.bm2", so it is the set's.
    EXPECT_EQ(shell().texts(),
              QStringList{QStringLiteral(
                  "ShipSet(s) added to collection: [Blue]\r\nLeft out:\r\n"
                  "[Pack]: Blue/ships.bm2 is a second ships.bm2 in its folder (names match in "
                  "any letter case)\r\n"
                  "[Pack]: Blue/weroll.BMP is not a regular file")});
    EXPECT_EQ(ReadBytes(setFile(QStringLiteral("Blue"), QStringLiteral("ships.bm2"))),
              TinyBitmap(360, 1152, 2));
    EXPECT_TRUE(noStages());
#endif
}

}  // namespace
}  // namespace vx::test
