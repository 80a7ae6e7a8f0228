/*
 * Checks how the player picks the game folder, from the drive list down to the state of the main
 * form afterwards. A test starts a program on a temporary folder, then acts on the modal dialog
 * from inside a callback, since the dialog's controls are used while the menu click is still
 * running. A change of folder sets the label, the reason line and the OK button together; OK hands
 * the folder to the program, while unloading leaves the program's folder and pending mix alone.
 * The drive list tests build folder trees on disk and compare captions and paths in order.
 */
#include "CollectionHelpers.h"
#include "app/frmChooseDir.h"
#include "base/WindowsApi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <set>
#include <vector>

namespace vx::test {
namespace {

struct Chooser : CollectionFixture {
    // While the chooser is open, `user` acts on it.
    void openChooser(std::function<void(frmChooseDir&)> user) {
        // The callback must be in place before the menu click, because the click is what opens the
        // dialog. The name is tested first: on another window the ASSERT leaves the callback
        // before the reference cast could throw.
        shell().onModal = [user](Window& window) {
            ASSERT_EQ(window.name, QStringLiteral("frmChooseDir"));
            user(dynamic_cast<frmChooseDir&>(window));
        };
        main().mnuContDir_Click();
        // Callers pass lambdas that hold references to their own locals, so the callback is
        // dropped before those locals go out of scope and before another window can open.
        shell().onModal = nullptr;
    }
};

// Browsing shows no message box: where OK is disabled, the reason line says why.
TEST_F(Chooser, OkIsEnabledOnlyOnACompleteGameFolder) {
    // One way to spoil a complete game folder and the single reason expected for it. An empty
    // spoil leaves the folder whole.
    struct Case {
        const char* name;
        std::function<void(const QString& dir)> spoil;
        QString reason;  // empty where OK is enabled
    };
    const Case cases[] = {
        {"complete", {}, {}},
        {"names in other letter cases and .bmp files",
         [](const QString& dir) {
             // The order of the renames matters: the graphics folder gets its new case first, and
             // the pictures are then reached through the new name. On a case-sensitive disk the
             // old path no longer exists by then.
             QFile::rename(dir + QStringLiteral("/continuum.exe"),
                           dir + QStringLiteral("/Continuum.EXE"));
             QFile::rename(dir + QStringLiteral("/graphics"), dir + QStringLiteral("/Graphics"));
             QFile::rename(dir + QStringLiteral("/Graphics/ships.bm2"),
                           dir + QStringLiteral("/Graphics/SHIPS.BMP"));
             QFile::rename(dir + QStringLiteral("/Graphics/nwroll.bm2"),
                           dir + QStringLiteral("/Graphics/NwRoll.bmp"));
         },
         {}},
        {"nwroll missing",
         [](const QString& dir) { QFile::remove(dir + QStringLiteral("/graphics/nwroll.bm2")); },
         QStringLiteral("graphics/nwroll.bm2 or .bmp is missing")},
        {"shroll missing",
         [](const QString& dir) { QFile::remove(dir + QStringLiteral("/graphics/shroll.bm2")); },
         QStringLiteral("graphics/shroll.bm2 or .bmp is missing")},
        {"ship sheet missing, a roll too: the sheet is told",
         [](const QString& dir) {
             // With two files gone, one reason is shown. Expecting the sheet here fixes the order
             // of the tests: sheet before rolls.
             QFile::remove(dir + QStringLiteral("/graphics/ships.bm2"));
             QFile::remove(dir + QStringLiteral("/graphics/wbroll.bm2"));
         },
         QStringLiteral("graphics/ships.bm2 or .bmp is missing")},
        {"no graphics folder",
         [](const QString& dir) { QDir(dir + QStringLiteral("/graphics")).removeRecursively(); },
         QStringLiteral("the graphics folder is missing")},
        {"a roll of 360 x 1152",
         [](const QString& dir) {
             // 360 x 1152 is exactly what a ship sheet needs, so this shows that rolls are
             // measured against their own height of 1440.
             WriteBitmap(dir + QStringLiteral("/graphics/weroll.bm2"), MakeRoll(3, 360, 1152));
         },
         QStringLiteral("graphics/weroll.bm2 is 360 x 1152, needs 360 x 1440")},
        {"a sheet of 360 x 1000, in its own letter case",
         [](const QString& dir) {
             // The .bm2 sheet has to go first so that Ships.BMP is the one sheet left to find. The
             // reason must then quote the name as it stands on disk.
             QFile::remove(dir + QStringLiteral("/graphics/ships.bm2"));
             WriteBitmap(dir + QStringLiteral("/graphics/Ships.BMP"), MakeSheet(3, 360, 1000));
         },
         QStringLiteral("graphics/Ships.BMP is 360 x 1000, needs 360 x 1152")},
        {"a sheet of 361 x 1152",
         [](const QString& dir) {
             // One pixel too wide with the right height: the size must match exactly, and a larger
             // picture does not pass.
             WriteBitmap(dir + QStringLiteral("/graphics/ships.bm2"), MakeSheet(3, 361, 1152));
         },
         QStringLiteral("graphics/ships.bm2 is 361 x 1152, needs 360 x 1152")},
        {"a roll that is not a picture",
         [](const QString& dir) {
             // The file exists, so the reason must come from reading it and differ from the one
             // for a missing file.
             WriteBytes(dir + QStringLiteral("/graphics/lvroll.bm2"), "not a bitmap");
         },
         QStringLiteral("graphics/lvroll.bm2 is not a picture the program can read")},
        {"no continuum.exe, nothing else tested",
         [](const QString& dir) {
             // The graphics folder is removed as well, which would give a reason of its own.
             // Seeing just the one for continuum.exe proves that it is tested first.
             QFile::remove(dir + QStringLiteral("/continuum.exe"));
             QDir(dir + QStringLiteral("/graphics")).removeRecursively();
         },
         QStringLiteral("continuum.exe is missing")},
    };
    startWith(1);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new folder, Game0, Game1 and so on, so the damage done by one case
        // cannot reach the next.
        const QString dir = folder.addGame(kGameSeed, QStringLiteral("Game%1").arg(n++));
        // The complete case has no spoil function, and calling an empty std::function throws.
        if (c.spoil) c.spoil(dir);
        shell().messages.clear();
        openChooser([&](frmChooseDir& d) {
            d.Dir1_Change(dir);
            EXPECT_EQ(d.lblSelectDir.caption, dir);
            // OK and the reason line are two views of one result: the button is enabled exactly
            // when there is no reason to show.
            EXPECT_EQ(d.cmdOK.enabled, c.reason.isEmpty());
            EXPECT_EQ(d.lblReason.caption, DisplayPath(c.reason));  // native separators
        });
        EXPECT_TRUE(shell().messages.empty()) << shell().texts().join(u'|').toStdString();
    }
}

TEST_F(Chooser, OkTakesTheFolderDropsTheMixAndShowsTheGamesShips) {
    // The dialog's first opening is expected to start at the working directory, so this must be
    // set before the chooser is opened.
    WorkingDirectory cwd(folder.path);
    startWith(2);
    // The game is added after the start, so the program has no game folder until OK is clicked.
    // The mix made on the next line is what OK must ask about.
    game = folder.addGame(kGameSeed);
    main().cmdAll_Click(1);
    shell().answers = {Answer::Discard};  // the mix goes with another game folder
    openChooser([&](frmChooseDir& d) {
        EXPECT_EQ(d.caption, QStringLiteral("Continuum Directory"));
        EXPECT_EQ(d.Dir1.path, folder.path);
        EXPECT_EQ(d.lblSelectDir.caption, QString());
        EXPECT_FALSE(d.cmdOK.enabled);
        // The path is given with a slash at its end, yet the program and the label must later hold
        // it without one.
        d.Dir1_Change(game + QStringLiteral("/"));
        d.cmdOK_Click();
    });
    EXPECT_EQ(program->app.ContinuumDir, game);
    EXPECT_TRUE(program->app.CurrentValid);
    for (int s = 0; s < 8; ++s) {
        // Sets and game are drawn from different seeds, so a match with the game's seed proves
        // that the mixed ships were replaced, not just relabelled.
        EXPECT_TRUE(
            ShowsFrame(main().picThumbCurrent[static_cast<size_t>(s)].image, kGameSeed, s, 0));
        // An empty record and a plain name mean that no slot is still assigned to a ship set; the
        // discarded mix must not survive in the data behind the pictures.
        EXPECT_EQ(program->app.SlotAssignment[static_cast<size_t>(s)], SlotRecord{});
        EXPECT_FALSE(main().lblSName[static_cast<size_t>(s)].bold);
    }
    // Save and Cancel depend on a pending mix and go with it. Save As stays available, as the
    // current ships are valid.
    EXPECT_FALSE(main().cmdSave.enabled);
    EXPECT_FALSE(main().cmdCancel.enabled);
    EXPECT_TRUE(main().cmdSaveAs.enabled);

    // Opened again it is as it was left: its Load does not run again.
    openChooser([&](frmChooseDir& d) {
        EXPECT_EQ(d.Dir1.path, game);
        EXPECT_EQ(d.lblSelectDir.caption, game);
        EXPECT_TRUE(d.cmdOK.enabled);
        // A valid folder followed by a double click into one of its sub-folders.
        const int graphics = static_cast<int>(d.Dir1.entries.indexOf(QStringLiteral("graphics")));
        // Guards the index used below: indexOf gives -1 when the entry is absent. A failed ASSERT
        // leaves this lambda, not the whole test.
        ASSERT_GE(graphics, 0);
        EXPECT_EQ(d.lblReason.caption, QString());
        d.Dir1_Change(d.Dir1.pathOf(graphics));
        EXPECT_FALSE(d.cmdOK.enabled);
        EXPECT_EQ(d.lblSelectDir.caption, game + QStringLiteral("/graphics"));
        EXPECT_EQ(d.lblReason.caption, QStringLiteral("continuum.exe is missing"));
        d.Form_Unload();
    });
    EXPECT_EQ(program->app.ContinuumDir, game) << "the close box leaves the game directory alone";
    // The texts cover the whole test, so this also proves that the second opening, closed without
    // OK, asked nothing.
    EXPECT_EQ(shell().texts(),
              QStringList{QStringLiteral("Save the changes to the current ships before you "
                                         "change the Continuum directory to [") +
                          DisplayPath(game) + QStringLiteral("]?")});
}

// The game folder stays, and so does a pending mix: nothing is asked, nothing is lost.
TEST_F(Chooser, TheCloseBoxKeepsTheMixAndUnloadsTheDialog) {
    WorkingDirectory cwd(folder.path);
    startWith(2, true);
    // Puts the ships of Set0 in all eight slots, which makes a pending mix that closing the dialog
    // could lose.
    main().cmdAll_Click(0);
    openChooser([&](frmChooseDir& d) {
        // Moves away from the starting folder, so that a dialog wrongly kept after the unload
        // would be noticed at the next opening.
        d.Dir1_Change(folder.file(QStringLiteral("Shipsets")));
        d.Form_Unload();
    });
    EXPECT_EQ(program->app.ContinuumDir, game);
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE(
            ShowsFrame(main().picThumbCurrent[static_cast<size_t>(s)].image, SetSeed(0), s, 0));
    EXPECT_TRUE(main().cmdSave.enabled);
    EXPECT_TRUE(main().cmdCancel.enabled);
    EXPECT_TRUE(shell().messages.empty());

    // Unloading discards the dialog, unlike OK, which keeps its state for the next opening. This
    // opening must therefore run Load again and start with empty labels.
    openChooser([&](frmChooseDir& d) {
        EXPECT_EQ(d.Dir1.path, folder.path) << "a fresh dialog starts at the working directory";
        EXPECT_EQ(d.lblSelectDir.caption, QString());
        EXPECT_EQ(d.lblReason.caption, QString()) << "Load tests no folder";
        EXPECT_FALSE(d.cmdOK.enabled);
    });
}

TEST_F(Chooser, WithoutAGameDirectoryClosingChangesNothing) {
    startWith(1);
    main().cmdAll_Click(0);
    openChooser([](frmChooseDir& d) { d.Form_Unload(); });
    EXPECT_EQ(program->app.ContinuumDir, QString());
    // With no game folder there are no game ships to fall back on; the Cancel button and the bold
    // name show that the mix is still pending.
    EXPECT_TRUE(main().cmdCancel.enabled);
    EXPECT_TRUE(main().lblSName[0].bold);
}

TEST_F(Chooser, TheDirectoryListShowsVisibleFoldersAndAWayUp) {
    startWith(0);
    const QString top = folder.file(QStringLiteral("Browse"));
    // The names are chosen to tell sort orders apart: ignoring case gives Alpha, beta, Gamma,
    // while plain character order would put Gamma before beta. The nested folder checks that the
    // list goes one level deep.
    for (const char* name : {"beta", "Alpha", ".hidden", "Gamma/inner"})
        QDir().mkpath(top + u'/' + QString::fromLatin1(name));
    WriteBytes(top + QStringLiteral("/plain.txt"), "a file");
    openChooser([&](frmChooseDir& d) {
        d.Dir1_Change(top);
        EXPECT_EQ(d.Dir1.entries, (QStringList{QStringLiteral(".."), QStringLiteral("Alpha"),
                                               QStringLiteral("beta"), QStringLiteral("Gamma")}));
        // Entry 0 is the way up, and its path must be the parent itself, not the current folder
        // with two dots added.
        EXPECT_EQ(d.Dir1.pathOf(0), folder.path);
        EXPECT_EQ(d.Dir1.pathOf(3), top + QStringLiteral("/Gamma"));
        d.Dir1_Change(QStringLiteral("/"));
        EXPECT_FALSE(d.Dir1.entries.contains(QStringLiteral(".."))) << "no way up from the root";
        d.Dir1_Change(top);
        // Index 2 is beta, after the way up and Alpha. The click moves the selection; entering a
        // folder takes Dir1_Change.
        d.Dir1_Click(2);
        EXPECT_EQ(d.Dir1.ListIndex, 2);
        EXPECT_EQ(d.Dir1.path, top) << "a single click does not change the folder";
        EXPECT_EQ(d.lblSelectDir.caption, top);
    });
}

TEST_F(Chooser, TheDriveListOffersTheRootTheHomeAndWinesDrives) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lists its own drives, not Wine's prefixes "
                    "(DriveList.OnWindowsTheSystemsOwnDrives)";
#endif
    QTemporaryDir home;
    const QString wine = home.path() + QStringLiteral("/.wine");
    QDir().mkpath(wine + QStringLiteral("/drive_c/Games"));
    QDir().mkpath(wine + QStringLiteral("/dosdevices"));
    namespace fs = std::filesystem;
    // The target is relative to the dosdevices folder, so c: leads to .wine/drive_c. The list must
    // offer that resolved path, not the link.
    fs::create_directory_symlink(
        "../drive_c", QFile::encodeName(wine + QStringLiteral("/dosdevices/c:")).toStdString());
    // z: leads to the root, which the list already offers, so it must add no entry: root, home and
    // drive_c make three.
    fs::create_directory_symlink(
        "/", QFile::encodeName(wine + QStringLiteral("/dosdevices/z:")).toStdString());
    // HOME belongs to the whole process, so the old value is kept and put back at the end; later
    // tests would otherwise search a temporary folder that is gone.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));

    startWith(0);
    openChooser([&](frmChooseDir& d) {
        std::vector<QString> paths;
        for (const DriveEntry& drive : d.Drive1.entries) paths.push_back(drive.path);
        EXPECT_EQ(paths, (std::vector<QString>{QStringLiteral("/"), home.path(),
                                               wine + QStringLiteral("/drive_c")}));
        ASSERT_GE(d.Drive1.ListIndex, 0);
        EXPECT_EQ(d.Drive1.entries[static_cast<size_t>(d.Drive1.ListIndex)].path,
                  QStringLiteral("/"))
            << "the working directory lies outside the home";
        // Index 2 is drive_c in the order checked above. Choosing a drive must move the directory
        // list and the label along with it.
        d.Drive1_Change(2);
        EXPECT_EQ(d.Dir1.path, wine + QStringLiteral("/drive_c"));
        EXPECT_EQ(d.lblSelectDir.caption, wine + QStringLiteral("/drive_c"));
        EXPECT_TRUE(d.Dir1.entries.contains(QStringLiteral("Games")));
    });
    qputenv("HOME", savedHome);
}

// Every kind of Wine prefix a player may have, each offered by its drive_c under a caption of
// its own; folders that are no prefix are left out, and a place reached through a link is
// offered once.
TEST(DriveList, OffersTheDriveCOfEveryWinePrefixUnderItsOwnCaption) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lists its own drives, not Wine's prefixes "
                    "(DriveList.OnWindowsTheSystemsOwnDrives)";
#endif
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    struct Layout {
        const char* prefix;  // inside the home folder
        const char* caption;
    };
    // The rows stand in the order the drives must come back, because captions and paths are
    // compared as whole lists, with the root and the home in front.
    const Layout layouts[] = {
        {"elsewhere/pfx", "Wine ~/elsewhere/pfx (C:)"},  // $WINEPREFIX
        {".wine", "Wine ~/.wine (C:)"},
        {".local/share/wineprefixes/ssc", "Wine prefix ssc (C:)"},
        {"Games/continuum", "Lutris continuum (C:)"},
        {".local/share/bottles/bottles/Continuum", "Bottles Continuum (C:)"},
        {".var/app/com.usebottles.bottles/data/bottles/bottles/Continuum",
         "Bottles (Flatpak) Continuum (C:)"},
        {".PlayOnLinux/wineprefix/SubSpace", "PlayOnLinux SubSpace (C:)"},
        {".local/share/Steam/steamapps/compatdata/2950000000/pfx",
         "Steam Proton app 2950000000 (C:)"},
        {".local/share/Steam/steamapps/compatdata/3105550/pfx", "Steam Proton Continuum (C:)"},
        {".var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/compatdata/7/pfx",
         "Steam (Flatpak) Proton app 7 (C:)"},
    };
    for (const Layout& layout : layouts)
        ASSERT_TRUE(QDir().mkpath(home + u'/' + QString::fromLatin1(layout.prefix) +
                                  QStringLiteral("/drive_c")));
    // The manifest is matched by the number in its name and supplies the title, so 3105550 reads
    // as Continuum. App 2950000000 has no manifest and keeps its number, which is too large for a
    // signed 32-bit integer.
    WriteBytes(home + QStringLiteral("/.local/share/Steam/steamapps/appmanifest_3105550.acf"),
               "\"AppState\"\n{\n\t\"appid\"\t\t\"3105550\"\n\t\"name\"\t\t\"Continuum\"\n}\n");
    // Not prefixes: a Lutris game without drive_c, a Proton folder without its pfx.
    QDir().mkpath(home + QStringLiteral("/Games/notes"));
    QDir().mkpath(home + QStringLiteral("/.local/share/Steam/steamapps/compatdata/99"));
    // ~/.steam/steam is usually a link to Steam's folder: its prefixes are offered once.
    QDir().mkpath(home + QStringLiteral("/.steam"));
    // Every prefix in Steam's folder can now be reached by two paths, but the expected lists hold
    // each of them once, under the direct path.
    std::filesystem::create_directory_symlink(
        QFile::encodeName(home + QStringLiteral("/.local/share/Steam")).toStdString(),
        QFile::encodeName(home + QStringLiteral("/.steam/steam")).toStdString());

    // The second value names a prefix outside the usual places, which is offered because it is
    // passed in. It must come before ~/.wine.
    const auto drives = AvailableDrives({home, home + QStringLiteral("/elsewhere/pfx")});
    std::vector<QString> captions, expected{QStringLiteral("/"), home};
    std::vector<QString> paths, expectedPaths{QStringLiteral("/"), home};
    for (const DriveEntry& drive : drives) {
        captions.push_back(drive.caption);
        paths.push_back(drive.path);
    }
    for (const Layout& layout : layouts) {
        expected.push_back(QString::fromLatin1(layout.caption));
        expectedPaths.push_back(home + u'/' + QString::fromLatin1(layout.prefix) +
                                QStringLiteral("/drive_c"));
    }
    EXPECT_EQ(captions, expected);
    EXPECT_EQ(paths, expectedPaths);

    // Two prefixes that would read alike are told apart by their folders.
    QDir().mkpath(home + QStringLiteral("/.var/app/com.valvesoftware.Steam/data/Steam/steamapps/"
                                        "compatdata/7/pfx/drive_c"));
    // This folder also holds an app 7 under Flatpak Steam, so both captions would be the same.
    // Comparing the size of a set with that of the list shows that no caption occurs twice.
    std::vector<QString> all;
    for (const DriveEntry& drive : AvailableDrives({home, {}})) all.push_back(drive.caption);
    EXPECT_EQ(std::set<QString>(all.begin(), all.end()).size(), all.size());
    // The prefix just made comes last, and its caption is the shared text followed by its full
    // folder.
    EXPECT_EQ(all.back(), QStringLiteral("Steam (Flatpak) Proton app 7 (C:) ") + home +
                              QStringLiteral("/.var/app/com.valvesoftware.Steam/data/Steam/"
                                             "steamapps/compatdata/7/pfx/drive_c"));
}

// The drive list is made afresh each time the chooser opens: a prefix made meanwhile appears.
TEST_F(Chooser, APrefixMadeWhileTheProgramRunsAppearsAtTheNextOpening) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows lists its own drives, not Wine's prefixes "
                    "(DriveList.OnWindowsTheSystemsOwnDrives)";
#endif
    QTemporaryDir home;
    startWith(0);
    // The dialog is made before the menu click so that its search can be pointed at the temporary
    // home before the list is first filled. HOME itself stays untouched.
    main().chooseDir = std::make_unique<frmChooseDir>(program->app);
    main().chooseDir->driveSearch.home = home.path();
    auto captions = [](const frmChooseDir& d) {
        QStringList list;
        for (const DriveEntry& drive : d.Drive1.entries) list << drive.caption;
        return list;
    };
    QStringList first, second;
    openChooser([&](frmChooseDir& d) { first = captions(d); });
    QDir().mkpath(home.path() + QStringLiteral("/Games/continuum/drive_c"));
    // The same dialog is opened again without having been unloaded, so the new entry can come only
    // from a fresh search at opening, not from Load.
    openChooser([&](frmChooseDir& d) { second = captions(d); });
    EXPECT_FALSE(first.contains(QStringLiteral("Lutris continuum (C:)")));
    EXPECT_TRUE(second.contains(QStringLiteral("Lutris continuum (C:)")));
}

TEST_F(Chooser, AMissingIconEndsTheProgram) {
    startWith(0);
    // The icon is removed after the start, so the failure arises in the chooser's own Load and not
    // while the program starts.
    folder.removeResource(QStringLiteral("zMultiS.ico"));
    // The click is made directly, without openChooser, because Load fails before there is a dialog
    // to act on. One message must be shown before the program ends.
    EXPECT_THROW(main().mnuContDir_Click(), ProgramEnded);
    EXPECT_EQ(shell().texts(), QStringList{QStringLiteral("Error frmChooseDir.Load() :53")});
}

// On Windows the drive list is the system's own drives, each a folder that can be entered,
// under its root as a caption ("C:\\"), in the order of their letters.
TEST(DriveList, OnWindowsTheSystemsOwnDrives) {
#ifdef _WIN32
    std::vector<DriveEntry> expected;
    // Each bit of the mask stands for one letter, with bit 0 for A: a mask of 12 has bits 2 and 3
    // set and gives C and D. The folder test then leaves out drives that cannot be entered, such
    // as one without a disc.
    const DWORD letters = ::GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        const QString root = QChar(u'A' + i) + QStringLiteral(":/");
        if ((letters & (1u << i)) && QFileInfo(root).isDir())
            expected.push_back({QDir::toNativeSeparators(root), root});
    }
    // Without this, two empty lists would agree and the test would prove nothing.
    ASSERT_FALSE(expected.empty());
    const std::vector<DriveEntry> drives = AvailableDrives();
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(drives.size(), expected.size());
    for (size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].caption, expected[i].caption);
        EXPECT_EQ(drives[i].path, expected[i].path);
    }
#else
    GTEST_SKIP() << "Linux has no drive letters: its list is the root, the home and Wine's drives";
#endif
}

}  // namespace
}  // namespace vx::test
