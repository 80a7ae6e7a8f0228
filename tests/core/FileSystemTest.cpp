/*
 * Checks how files and folders are found, listed, made, copied and written when names are asked
 * for in another letter case than the disk holds, and which error each failure gives. The
 * fixture's tests put entries on disk in one spelling, go through FileSystem or the atomic writer
 * in another, and compare with the spelling on disk. The path and file name rules at the end work
 * on text alone, so they need no folder and run without the fixture.
 */
#include "Fixtures.h"
#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Leftovers.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// googletest builds this fixture anew for each test, so entries made by one test are not counted
// on by another.
class FileSystemTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    FileSystem fs;
};

TEST_F(FileSystemTest, NamesResolveWithoutRegardToCase) {
    WriteBytes(folder.file(QStringLiteral("ShipSets/ALPHA/SHIPS.BM2")), "a");
    EXPECT_TRUE(fs.FileExists(folder.file(QStringLiteral("Shipsets/alpha/ships.bm2"))));
    EXPECT_TRUE(fs.FolderExists(folder.file(QStringLiteral("shipsets/Alpha"))));
    EXPECT_FALSE(
        fs.FileExists(folder.file(QStringLiteral("shipsets/Alpha"))));  // a folder is no file
    EXPECT_FALSE(fs.FolderExists(folder.file(QStringLiteral("shipsets/alpha/ships.bm2"))));
    // The last part need not exist: the folders take their spelling from the disk, while new.bmp,
    // found nowhere, stays as it was asked for.
    EXPECT_EQ(FileSystem::Resolve(folder.file(QStringLiteral("shipsets/alpha/new.bmp"))),
              folder.file(QStringLiteral("ShipSets/ALPHA/new.bmp")));
    EXPECT_EQ(fs.ListFolder(folder.file(QStringLiteral("SHIPSETS"))),
              QStringList{QStringLiteral("ALPHA")});
}

// A name is looked up among a folder's entries in any case: letter for letter, of any length,
// beyond ASCII, the entry spelled exactly so where there is one, else the first in binary order
// where two entries match; the same by each look-up, and by the removal of leftovers that
// looks for a name in the same listing.
TEST_F(FileSystemTest, AnyEntryMatchingIgnoringCaseIsFound) {
#ifdef _WIN32
    GTEST_SKIP() << "the look among a folder's entries is the Linux one: on Windows the system "
                    "matches names itself (two names differing only in case are one folder, a "
                    "trailing space is dropped), as NamesResolveWithoutRegardToCase shows";
#endif
    const QString sets = folder.file(QStringLiteral("Shipsets"));
    // The names are chosen to be close: "Fleet 1" is the beginning of "fleet 10", U+212A is the
    // Kelvin sign, which folds to a plain k, and "dup" and "DUP" differ in case alone.
    for (const char* entry : {"Fleet 1", "fleet 10", "\u00DCber", "\u212Aelvin", "dup", "DUP"})
        QDir().mkpath(sets + u'/' + QString::fromUtf8(entry));
    struct Case {
        const char* name;
        const char* found;  // empty: none
    };
    // "Dup" is spelled like neither entry, so binary order decides: D (0x44) comes before d
    // (0x64), which gives "DUP". "dup" still finds itself, since an exact spelling goes first.
    // "fleet" and "fleet 100" show that a shared beginning is no match, "Fleet 1 " that a trailing
    // space counts, and "uber" that an umlaut is not dropped.
    const Case cases[] = {
        {"FLEET 1", "Fleet 1"},
        {"Fleet 10", "fleet 10"},
        {"\u00FCBER", "\u00DCber"},
        {"kelvin", "\u212Aelvin"},
        {"Dup", "DUP"},
        {"fleet", ""},
        {"Fleet 1 ", ""},
        {"fleet 100", ""},
        {"uber", ""},
        {"dup", "dup"},
        {"DUP", "DUP"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString found = QString::fromUtf8(c.found);
        // A folder that is not found keeps the name asked for, so the path comes back unchanged.
        // No ships.bm2 exists in these folders, so that part is never respelled.
        EXPECT_EQ(FileSystem::Resolve(sets + u'/' + name + QStringLiteral("/ships.bm2")),
                  sets + u'/' + (found.isEmpty() ? name : found) + QStringLiteral("/ships.bm2"))
            << c.name;
        EXPECT_EQ(fs.FolderExists(sets + u'/' + name), !found.isEmpty()) << c.name;
        EXPECT_EQ(FileSystem::EntryIgnoringCase(sets, name), found) << c.name;
        // The folders must outlast this call, as the cases after it look for them again.
        EXPECT_EQ(RemoveLeftoversFinding(sets, folder.path, name), found) << c.name;
    }
}

TEST_F(FileSystemTest, WritingReplacesTheFileOfAnyCase) {
    WriteBytes(folder.file(QStringLiteral("graphics/ships.bm2")), "old");
    WriteFileAtomically(folder.file(QStringLiteral("Graphics/Ships.bm2")), "new");
    // One name in the old spelling shows that the write went into the existing file; a path taken
    // literally would have left a second one on a system that tells cases apart.
    EXPECT_EQ(QDir(folder.file(QStringLiteral("graphics"))).entryList(QDir::Files),
              QStringList{QStringLiteral("ships.bm2")});
    EXPECT_EQ(ReadBytes(folder.file(QStringLiteral("graphics/ships.bm2"))), QByteArray("new"));

    fs.CopyFile(folder.file(QStringLiteral("GRAPHICS/SHIPS.BM2")),
                folder.file(QStringLiteral("graphics/copy.bm2")));
    EXPECT_EQ(ReadBytes(folder.file(QStringLiteral("graphics/copy.bm2"))), QByteArray("new"));
    EXPECT_EQ(ErrorOf([&] {
                  fs.CopyFile(folder.file(QStringLiteral("graphics/none")),
                              folder.file(QStringLiteral("x")));
              }),
              err::FileNotFound);
    // A missing folder on the way is told apart from a missing file, and the write does not create
    // it.
    EXPECT_EQ(
        ErrorOf([&] { WriteFileAtomically(folder.file(QStringLiteral("no/such/folder/f")), "x"); }),
        err::PathNotFound);
}

TEST_F(FileSystemTest, ListingSkipsHiddenEntriesAndSortsIgnoringCase) {
    for (const char* name : {"delta", "Charlie", ".git", "alpha", "Bravo"})
        QDir().mkpath(folder.file(QStringLiteral("list/") + QString::fromLatin1(name)));
    // A file among the folders shows that both kinds are listed, in one order. Sorted by binary
    // value, Bravo and Charlie would come before alpha.
    WriteBytes(folder.file(QStringLiteral("list/beta.txt")), "f");
    EXPECT_EQ(
        fs.ListFolder(folder.file(QStringLiteral("list"))),
        (QStringList{QStringLiteral("alpha"), QStringLiteral("beta.txt"), QStringLiteral("Bravo"),
                     QStringLiteral("Charlie"), QStringLiteral("delta")}));
    // A folder that does not exist lists as empty and raises no error.
    EXPECT_TRUE(fs.ListFolder(folder.file(QStringLiteral("missing"))).isEmpty());

    // Names equal but for case come in their binary order; letters beyond ASCII sort by their
    // folded case among the rest.
    const QStringList mixed{QStringLiteral("_under"),     QStringLiteral("ALPHA"),
                            QStringLiteral("alpha"),      QStringLiteral("emile"),
                            QStringLiteral("zeta"),       QStringLiteral("Zulu"),
                            QStringLiteral("\u00C9mile"), QStringLiteral("\u00E9t\u00E9")};
    for (const QString& name : mixed) QDir().mkpath(folder.file(QStringLiteral("mixed/") + name));
#ifdef _WIN32
    // Names equal but for case are one name there: "alpha" is "ALPHA", made first.
    QStringList oneOfEach = mixed;
    oneOfEach.removeOne(QStringLiteral("alpha"));
    EXPECT_EQ(fs.ListFolder(folder.file(QStringLiteral("mixed"))), oneOfEach);
#else
    EXPECT_EQ(fs.ListFolder(folder.file(QStringLiteral("mixed"))), mixed);
#endif
}

TEST_F(FileSystemTest, CreateFolderTellsItsFailuresApart) {
    QDir().mkpath(folder.file(QStringLiteral("Shipsets/Alpha")));
    // ErrorOf gives 0 when nothing was raised.
    EXPECT_EQ(ErrorOf([&] { fs.CreateFolder(folder.file(QStringLiteral("Shipsets/New"))); }), 0);
    EXPECT_TRUE(QFileInfo(folder.file(QStringLiteral("Shipsets/New"))).isDir());
    // Alpha exists, so the same name in capitals counts as taken.
    EXPECT_EQ(ErrorOf([&] { fs.CreateFolder(folder.file(QStringLiteral("Shipsets/ALPHA"))); }),
              err::FileAlreadyExists);
    // Only the last folder of a path is made; a missing parent is an error.
    EXPECT_EQ(ErrorOf([&] { fs.CreateFolder(folder.file(QStringLiteral("Nowhere/Set"))); }),
              err::PathNotFound);
    EXPECT_EQ(ErrorOf([&] {
                  // 300 characters are more than the 255 that common file systems allow for one
                  // name.
                  fs.CreateFolder(folder.file(QStringLiteral("Shipsets/") + QString(300, u'n')));
              }),
              err::BadFileName);
}

// Both systems' path rules, checked on any system.
TEST(PathRules, SeparatorsAndRootsOfBothSystems) {
    struct Case {
        const char* path;
        qsizetype posixRoot, windowsRoot;
    };
    // The numbers count the characters of the root. "C:/Games" has 3 by the Windows rules (letter,
    // colon, separator) and 0 by the Posix ones, where it is a relative path. "C:" alone gives 2,
    // and "1:/x" gives 0 because a drive must be a letter.
    for (const Case c : {Case{"/games/x", 1, 1}, Case{"//server/x", 2, 2}, Case{"games/x", 0, 0},
                         Case{"C:/Games", 0, 3}, Case{"c:\\Games", 0, 3}, Case{"C:", 0, 2},
                         Case{"\\x", 0, 1}, Case{"1:/x", 0, 0}, Case{"", 0, 0}}) {
        SCOPED_TRACE(c.path);
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(PathRootLength(path, PathStyle::Posix), c.posixRoot);
        EXPECT_EQ(PathRootLength(path, PathStyle::Windows), c.windowsRoot);
    }
    EXPECT_TRUE(IsPathSeparator(u'/', PathStyle::Posix));
    EXPECT_FALSE(IsPathSeparator(u'\\', PathStyle::Posix));
    EXPECT_TRUE(IsPathSeparator(u'\\', PathStyle::Windows));
    EXPECT_FALSE(IsPathSeparator(u':', PathStyle::Windows));
}

TEST(PortableFileName, RefusesWhatEitherSystemRefuses) {
    // Device names are refused only when they are the whole name before the dot: "Con Air" and
    // "console" merely begin with one, and "COM10" has a digit too many.
    for (const char* good :
         {"Alpha", "My Set 2", "a.b", "Con Air", "console", "COM10", "x-y_z", "Ärger"})
        EXPECT_TRUE(IsPortableFileName(QString::fromUtf8(good))) << good;
    // Windows drops a trailing dot or space, so such a name would not come back as written. Device
    // names count in any case and with an extension, even with a space before the dot, as in "aux
    // .x".
    for (const char* bad : {"",    ".",   "..",      "a/b",        "a\\b",      "a:b",   "a?",
                            "a*",  "<a>", "a|b",     "say \"hi\"", "tab\there", "dot.",  "space ",
                            "CON", "con", "nul.txt", "Lpt1",       "COM9.bmp",  "aux .x"})
        EXPECT_FALSE(IsPortableFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(IsPortableFileName(QString(255, u'n')));
    EXPECT_FALSE(IsPortableFileName(QString(256, u'n')));
    // The limit is 255 bytes, not characters: each of these 128 letters takes two bytes.
    EXPECT_FALSE(IsPortableFileName(QString(128, QChar(0x00e4))));  // 256 bytes in UTF-8
}

}  // namespace
}  // namespace vx::test
