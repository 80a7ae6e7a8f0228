#include "CollectionHelpers.h"
#include "base/WindowsApi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <string>
#include <utility>

#ifdef _WIN32

#include <cstring>
#include <string>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vx::test {
namespace {

namespace fs = std::filesystem;

using RemoveSet = CollectionFixture;

QString Question(const QString& name) {
    return QStringLiteral("Are you sure you want to permanetly remove the shipset [") + name +
           QStringLiteral("] from the collection");
}
QString Notice(const QString& name) {
    return QStringLiteral("ShipSet [") + name + QStringLiteral("] removed from Collection");
}

fs::path FsPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

// Every entry of a folder, hidden ones too.
[[maybe_unused]] QStringList AllEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST_F(RemoveSet, AnsweredNoChangesNothing) {
    startWith(3, true);
    main().picShipColl_MouseMove(9);
    main().picShipColl_MouseDown(9, MouseButton::Left);
    main().picThumbCurrent_DragDrop(0, 9);
    main().DragEnded();
    const QByteArray sheet = ReadBytes(folder.file(QStringLiteral("Shipsets/Set2/ships.bm2")));

    shell().answers.push_back(Answer::No);
    main().cmdRemove_Click(2);
    ASSERT_EQ(shell().messages.size(), 1u);
    EXPECT_EQ(shell().messages[0].text, Question(QStringLiteral("Set2")));
    EXPECT_EQ(shell().messages[0].title, QStringLiteral("Confirm Remove"));
    EXPECT_EQ(shell().messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(shell().messages[0].defaultButton, DefaultButton::Second)
        << "Enter answers No: the removal is for good";
    EXPECT_EQ(ReadBytes(folder.file(QStringLiteral("Shipsets/Set2/ships.bm2"))), sheet);
    EXPECT_EQ(program->app.SlotAssignment[0], (SlotRecord{1, 1, 0, 0, 0}));
    EXPECT_TRUE(ShowsFrame(main().picThumbCurrent[0].image, SetSeed(1), 1, 0));
    EXPECT_TRUE(main().cmdSave.enabled);
    EXPECT_TRUE(main().cmdCancel.enabled);
    EXPECT_EQ(main().CollectionCount, 3);
    EXPECT_TRUE(rowShows(2, SetSeed(2)));
}

TEST_F(RemoveSet, AnsweredYesDeletesTheSetAndRescans) {
    startWith(3, true);
    main().cmdAll_Click(0);  // a mix that does not use the removed set
    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(2);

    EXPECT_EQ(shell().texts(),
              (QStringList{Question(QStringLiteral("Set2")), Notice(QStringLiteral("Set2"))}));
    EXPECT_EQ(shell().messages[1].title, QStringLiteral("Vantorix"));
    EXPECT_EQ(shell().messages[1].defaultButton, DefaultButton::First);
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("Shipsets/Set2"))));
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("Shipsets/Set1/ships.bm2"))));
    EXPECT_EQ(main().fraCollection.caption, QStringLiteral("Collection : 2 Shipset(s) : 16 Ships"));
    EXPECT_TRUE(rowShows(0, SetSeed(0)));
    EXPECT_TRUE(rowShows(1, SetSeed(1)));
    for (int k = 16; k < 24; ++k) {
        EXPECT_FALSE(main().picShipColl[static_cast<size_t>(k)].enabled);
        EXPECT_TRUE(IsBlack(main().picShipColl[static_cast<size_t>(k)].image));
    }
    EXPECT_FALSE(main().cmdAll[2].enabled);
    EXPECT_FALSE(main().cmdRemove[2].enabled);
    EXPECT_EQ(main().lblCollName[2].caption, QString());

    // The mix takes nothing from the removed set: it stays pending, as it was.
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(program->app.SlotAssignment[static_cast<size_t>(s)],
                  (SlotRecord{0, static_cast<std::int16_t>(s), 0, 0, 0}));
        EXPECT_TRUE(main().lblSName[static_cast<size_t>(s)].bold);
        EXPECT_TRUE(
            ShowsFrame(main().picThumbCurrent[static_cast<size_t>(s)].image, SetSeed(0), s, 0));
    }
    EXPECT_TRUE(main().cmdSave.enabled);
    EXPECT_TRUE(main().cmdCancel.enabled);
    EXPECT_TRUE(main().cmdSaveAs.enabled);
}

TEST_F(RemoveSet, TheOnlySetWithoutAGameLeavesNothing) {
    startWith(1);
    main().cmdAll_Click(0);
    ASSERT_TRUE(main().cmdSaveAs.enabled);
    shell().answers = {Answer::Yes, Answer::Discard};  // the mix is of the removed set
    main().cmdRemove_Click(0);
    EXPECT_EQ(main().fraCollection.caption, QStringLiteral("Collection : 0 Shipset(s) : 0 Ships"));
    EXPECT_EQ(main().CollectionCount, 0);
    for (const PictureBox& thumb : main().picThumbCurrent) EXPECT_TRUE(IsBlack(thumb.image));
    EXPECT_FALSE(main().cmdSaveAs.enabled);
    EXPECT_FALSE(main().cmdSave.enabled);
    EXPECT_FALSE(main().cmdCancel.enabled);
    for (const PictureBox& cell : main().picShipColl) EXPECT_FALSE(cell.enabled);
    EXPECT_TRUE(QDir(folder.file(QStringLiteral("Shipsets"))).isEmpty());
}

TEST_F(RemoveSet, ReadOnlyFilesAndSubFoldersGoToo) {
    startWith(2);
    const QString set = folder.file(QStringLiteral("Shipsets/Set1"));
    WriteBytes(set + QStringLiteral("/notes/deep/readme.txt"), "kept with the set");
    WriteBytes(set + QStringLiteral("/locked.txt"), "read-only");
    fs::permissions(FsPath(set + QStringLiteral("/locked.txt")), fs::perms::owner_read);
    fs::permissions(FsPath(set + QStringLiteral("/ships.bm2")),
                    fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(FsPath(set + QStringLiteral("/notes/deep")),
                    fs::perms::owner_read | fs::perms::owner_exec);

    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(1);
    EXPECT_FALSE(QFileInfo::exists(set));
    EXPECT_EQ(shell().texts().last(), Notice(QStringLiteral("Set1")));
    EXPECT_EQ(main().CollectionCount, 1);
}

// Unlinking a file needs no permission on the file itself: a read-only file that is also
// hard-linked from outside the collection keeps its mode there.
TEST_F(RemoveSet, HardLinkedReadOnlyFileOutsideKeepsItsMode) {
    const QString outside = folder.file(QStringLiteral("Outside/shared.txt"));
    WriteBytes(outside, "shared with the set");
    fs::permissions(FsPath(outside),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const QString set = folder.addSet(SetName(0), SetSeed(0));
    fs::create_hard_link(FsPath(outside), FsPath(set + QStringLiteral("/shared.txt")));
    fs::permissions(FsPath(set), fs::perms::owner_read | fs::perms::owner_exec);
    startWith(0);

    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(0);
    EXPECT_EQ(shell().texts().last(), Notice(SetName(0)));
    EXPECT_FALSE(QFileInfo::exists(set));
    EXPECT_EQ(fs::status(FsPath(outside)).permissions(),
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(ReadBytes(outside), QByteArray("shared with the set"));
}

// Outside the collection: a file and a whole set, which links in the collection point to.
QString MakeOutside(const ProgramFolder& folder) {
    const QString outside = folder.file(QStringLiteral("Outside"));
    WriteBytes(outside + QStringLiteral("/precious.txt"), "not part of any set");
    WriteBitmap(outside + QStringLiteral("/linkedset/ships.bm2"), MakeSheet(77));
    for (const char* roll :
         {"wbroll", "jvroll", "sproll", "lvroll", "teroll", "weroll", "nwroll", "shroll"})
        WriteBitmap(outside + QStringLiteral("/linkedset/") + QString::fromLatin1(roll) +
                        QStringLiteral(".bm2"),
                    MakeRoll(77));
    return outside;
}

::testing::AssertionResult OutsideIsWhole(const QString& outside) {
    if (ReadBytes(outside + QStringLiteral("/precious.txt")) != "not part of any set")
        return ::testing::AssertionFailure() << "precious.txt changed";
    for (const char* file : {"ships.bm2", "shroll.bm2"})
        if (!QFileInfo::exists(outside + QStringLiteral("/linkedset/") + QLatin1String(file)))
            return ::testing::AssertionFailure() << "linkedset/" << file << " is gone";
    return ::testing::AssertionSuccess();
}

TEST_F(RemoveSet, LinksAreRemovedAndWhatTheyPointToIsKept) {
    if (!CanMakeSymlinks()) GTEST_SKIP() << kNoSymlinks;
    const QString outside = MakeOutside(folder);
    const QString set0 = folder.addSet(SetName(0), SetSeed(0));
    fs::create_directory_symlink(FsPath(outside), FsPath(set0 + QStringLiteral("/linked folder")));
    fs::create_symlink(FsPath(outside + QStringLiteral("/precious.txt")),
                       FsPath(set0 + QStringLiteral("/linked.txt")));
    // A set that is itself a link to a folder elsewhere.
    fs::create_directory_symlink(FsPath(outside + QStringLiteral("/linkedset")),
                                 FsPath(folder.file(QStringLiteral("Shipsets/Set9"))));
    startWith(0);
    ASSERT_EQ(main().CollectionNames,
              (QStringList{QStringLiteral("Set0"), QStringLiteral("Set9")}));

    shell().answers = {Answer::Yes, Answer::Yes};
    main().cmdRemove_Click(1);  // Set9, the link
    main().cmdRemove_Click(0);  // Set0, holding links
    EXPECT_EQ(main().CollectionCount, 0);
    EXPECT_FALSE(QFileInfo::exists(set0));
    EXPECT_FALSE(
        fs::exists(fs::symlink_status(FsPath(folder.file(QStringLiteral("Shipsets/Set9"))))));
    EXPECT_TRUE(OutsideIsWhole(outside));
}

#ifdef _WIN32
// Makes the new folder `link` a junction to the folder `target`; false where the system
// cannot (Wine).
bool MakeJunction(const QString& target, const QString& link) {
    if (!QDir().mkpath(link)) return false;
    const std::wstring substitute =
        L"\\??\\" + QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath()).toStdWString();
    const HANDLE folder = ::CreateFileW(
        QDir::toNativeSeparators(link).toStdWString().c_str(), GENERIC_WRITE, 0, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return false;
    // A mount point's reparse data: the tag, its length, then the substitute name and an
    // empty print name, each ended by a null character.
    const auto nameBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    std::string data(8 + 8 + nameBytes + 2 * sizeof(wchar_t), '\0');
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const auto length = static_cast<WORD>(data.size() - 8);
    const WORD offsets[4] = {0, nameBytes, static_cast<WORD>(nameBytes + sizeof(wchar_t)), 0};
    std::memcpy(data.data(), &tag, sizeof tag);
    std::memcpy(data.data() + 4, &length, sizeof length);
    std::memcpy(data.data() + 8, offsets, sizeof offsets);
    std::memcpy(data.data() + 16, substitute.data(), nameBytes);
    DWORD returned = 0;
    const bool made =
        ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, data.data(),
                          static_cast<DWORD>(data.size()), nullptr, 0, &returned, nullptr);
    ::CloseHandle(folder);
    if (!made) QDir().rmdir(link);
    return made;
}
#endif

// Windows' own links to folders: a junction inside a set, and a set that is a junction. Each
// goes as itself; what it points to is kept.
TEST_F(RemoveSet, JunctionsAreRemovedAndWhatTheyPointToIsKept) {
#ifdef _WIN32
    const QString outside = MakeOutside(folder);
    const QString set0 = folder.addSet(SetName(0), SetSeed(0));
    if (!MakeJunction(outside, set0 + QStringLiteral("/linked folder")))
        GTEST_SKIP() << "no junction can be made here (Wine cannot make one)";
    ASSERT_TRUE(MakeJunction(outside + QStringLiteral("/linkedset"),
                             folder.file(QStringLiteral("Shipsets/Set9"))));
    startWith(0);
    ASSERT_EQ(main().CollectionNames,
              (QStringList{QStringLiteral("Set0"), QStringLiteral("Set9")}));

    shell().answers = {Answer::Yes, Answer::Yes};
    main().cmdRemove_Click(1);  // Set9, the junction
    main().cmdRemove_Click(0);  // Set0, holding one
    EXPECT_EQ(main().CollectionCount, 0);
    EXPECT_FALSE(QFileInfo::exists(set0));
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("Shipsets/Set9"))));
    EXPECT_TRUE(OutsideIsWhole(outside));
#else
    GTEST_SKIP() << "junctions are Windows' own; LinksAreRemovedAndWhatTheyPointToIsKept has "
                    "the links of this system";
#endif
}

TEST_F(RemoveSet, AfterPagingTheViewStaysOnTheList) {
    startWith(10);
    main().cmdCollDown_Click();
    main().cmdCollDown_Click();
    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(7);  // Set9, the last one
    EXPECT_EQ(main().CollectionCount, 9);
    EXPECT_EQ(main().PageOffset, 1);
    for (int j = 0; j < 8; ++j) {
        EXPECT_TRUE(rowShows(j, SetSeed(j + 1)));
        EXPECT_EQ(main().lblCollName[static_cast<size_t>(j)].caption, SetName(j + 1));
    }
    EXPECT_TRUE(main().cmdCollUp.enabled);
    EXPECT_FALSE(main().cmdCollDown.enabled);
    main().cmdCollUp_Click();
    EXPECT_TRUE(rowShows(0, SetSeed(0)));
    EXPECT_FALSE(main().cmdCollUp.enabled);
    EXPECT_TRUE(main().cmdCollDown.enabled);
}

// A set folder gone since the scan: the handler's message with the folder and the reason, and
// the program goes on with the mix as it was.
TEST_F(RemoveSet, AFolderThatVanishedSinceTheScanIsToldAndTheMixStays) {
    startWith(2, true);
    main().picShipColl_MouseMove(3);
    main().picShipColl_MouseDown(3, MouseButton::Left);
    main().picThumbCurrent_DragDrop(4, 3);
    main().DragEnded();
    const QImage thumbnail = main().picThumbCurrent[4].image;
    ASSERT_TRUE(QDir(folder.file(QStringLiteral("Shipsets/Set1"))).removeRecursively());
    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(1);
    EXPECT_EQ(shell().texts().last(),
              QStringLiteral("Error Removing Collection. cmdRemove_Click :76\r\n") +
                  DisplayPath(folder.file(QStringLiteral("Shipsets/Set1"))) +
                  QStringLiteral(": no such file or folder"));
    EXPECT_TRUE(main().cmdCancel.enabled);
    EXPECT_TRUE(main().lblSName[4].bold);
    EXPECT_EQ(main().picThumbCurrent[4].image, thumbnail);
    EXPECT_EQ(program->app.SlotAssignment[4].shipIndex, 3);
}

// A folder tree inside the set deeper than the longest path the system takes goes with the set,
// and nothing of it is left behind, hidden or not.
TEST_F(RemoveSet, AFolderTreeDeeperThanThePathLimitGoesWithTheSet) {
#ifdef _WIN32
    GTEST_SKIP() << "the tree is made one level at a time with openat and mkdirat, which "
                    "Windows lacks";
#else
    startWith(2, true);
    const std::string set = FsPath(folder.file(QStringLiteral("Shipsets/Set0"))).string();
    int fd = ::open(set.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const std::string name(200, 'd');
    for (int depth = 0; depth < 40; ++depth) {  // 40 x 201 characters, past 4096
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int inner = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(inner, 0);
        fd = inner;
    }
    const int file = ::openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);
    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(0);
    EXPECT_EQ(shell().texts().last(), Notice(QStringLiteral("Set0")));
    EXPECT_EQ(QDir(folder.file(QStringLiteral("Shipsets")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Set1")});
    EXPECT_EQ(main().CollectionNames, QStringList{QStringLiteral("Set1")});
#endif
}

// A tree deeper than the path limit in one-letter folders, with a wide folder on the way and,
// at the bottom, links to a file and a folder outside the collection: the set goes, the links
// go as links, and what they point to stays.
TEST_F(RemoveSet, ADeepTreeWithLinksOutsideGoesAndTheLinkedFilesStay) {
#ifdef _WIN32
    GTEST_SKIP() << "the tree is made one level at a time with openat and mkdirat, and its "
                    "links with symlinkat, which Windows lacks (Wine cannot make links)";
#else
    const QString outside = folder.file(QStringLiteral("Outside"));
    WriteBytes(outside + QStringLiteral("/precious.txt"), "not part of any set");
    WriteBytes(outside + QStringLiteral("/kept/inside.txt"), "not part of any set either");
    startWith(2, true);
    const std::string set = FsPath(folder.file(QStringLiteral("Shipsets/Set1"))).string();
    int fd = ::open(set.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int depth = 0; depth < 3000; ++depth) {  // 3000 x 2 characters, past 4096
        if (depth == 10) {
            for (int wide = 0; wide < 500; ++wide)
                ASSERT_EQ(::mkdirat(fd, ("w" + std::to_string(wide)).c_str(), 0755), 0);
        }
        ASSERT_EQ(::mkdirat(fd, "d", depth == 2000 ? 0500 : 0755), 0);
        const int inner = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(inner, 0);
        fd = inner;
    }
    const std::string target = FsPath(outside).string();
    ASSERT_EQ(::symlinkat((target + "/precious.txt").c_str(), fd, "file link"), 0);
    ASSERT_EQ(::symlinkat((target + "/kept").c_str(), fd, "folder link"), 0);
    ::close(fd);

    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(1);
    // What the links point to stays; nothing of the set is left, hidden or not.
    EXPECT_EQ(ReadBytes(outside + QStringLiteral("/precious.txt")),
              QByteArray("not part of any set"));
    EXPECT_EQ(ReadBytes(outside + QStringLiteral("/kept/inside.txt")),
              QByteArray("not part of any set either"));
    EXPECT_EQ(
        (std::pair{shell().texts().last(), AllEntries(folder.file(QStringLiteral("Shipsets")))}),
        (std::pair{Notice(QStringLiteral("Set1")), QStringList{QStringLiteral("Set0")}}));
    EXPECT_EQ(main().CollectionNames, QStringList{QStringLiteral("Set0")});
#endif
}

// A file the system refuses to delete (immutable, deep in the set): the removal is told with the
// file and the reason, and the program goes on with the set gone from the collection, never half
// there. Where flags cannot be set (no right to, or a file system without them) it is skipped.
// On Windows the file is one another program holds open without letting it be deleted.
TEST_F(RemoveSet, AFileThatCannotBeDeletedIsToldAndTheSetIsGone) {
    startWith(2, true);
    const QString stuck = folder.file(QStringLiteral("Shipsets/Set0/notes/deep/stuck.txt"));
    WriteBytes(stuck, "cannot be deleted");
#ifdef _WIN32
    const HANDLE held =
        ::CreateFileW(ToFsPath(stuck).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const struct LetGo {
        HANDLE file;
        ~LetGo() { ::CloseHandle(file); }
    } letGo{held};
    const QString reason = QStringLiteral("in use by another program");
#else
    const int fd = ::open(FsPath(stuck).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                           (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    struct Unstick {
        int fd;
        ~Unstick() {
            int f = 0;
            if (::ioctl(fd, FS_IOC_GETFLAGS, &f) == 0) {
                f &= ~FS_IMMUTABLE_FL;
                (void)::ioctl(fd, FS_IOC_SETFLAGS, &f);
            }
            ::close(fd);
        }
    } unstick{fd};
    if (!immutable) GTEST_SKIP() << "no immutable files here";
    const QString reason = QStringLiteral("permission denied");
#endif

    shell().answers.push_back(Answer::Yes);
    main().cmdRemove_Click(0);
    const QString text = shell().texts().last();
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("Error Removing Collection. cmdRemove_Click :70\r\n")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QDir::toNativeSeparators(QStringLiteral("/notes/deep/stuck.txt")) +
                              QStringLiteral(": ") + reason))
        << text.toStdString();
    EXPECT_EQ(main().CollectionNames, QStringList{QStringLiteral("Set1")});
    EXPECT_EQ(main().fraCollection.caption, QStringLiteral("Collection : 1 Shipset(s) : 8 Ships"));
    EXPECT_TRUE(rowShows(0, SetSeed(1)));
}

}  // namespace
}  // namespace vx::test
