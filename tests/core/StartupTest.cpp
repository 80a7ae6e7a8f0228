/*
 * Runs the whole program over a prepared folder to check start-up, the ways out, and the About and
 * Usage windows. Each test puts files into a ProgramFolder, builds a Program on it and calls
 * start(). It then reads the form's controls, the messages and window log recorded by the shell,
 * and often the settings file. Modal windows are handled by the shell's onModal callback, which
 * has to be set before the call that opens one. The program's end arrives as a thrown
 * ProgramEnded, so a test can go on and look at what was left behind.
 */
#include "Fixtures.h"
#include "app/frmChooseDir.h"
#include "base/Paths.h"
#include "base/Pictures.h"
#include "ships/ShipGraphics.h"

#include <QDir>

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace vx::test {
namespace {

// Joins the recorded messages into one line for failure output, so that a start that goes wrong
// tells in the test log what the program said.
QString Dump(const TestShell& shell) {
    return shell.texts().join(QStringLiteral(" | "));
}

// GoogleTest builds a new fixture object for each test, so each has its own ProgramFolder. Loops
// inside one test share that folder and have to reset what an earlier round changed.
class StartupTest : public ::testing::Test {
protected:
    ProgramFolder folder;
    QString ini() const { return folder.file(QStringLiteral("zVantorix.ini")); }
};

TEST_F(StartupTest, FirstRunShowsCollectionWithoutGame) {
    folder.addSet(QStringLiteral("Alpha"), 1);
    folder.addSet(QStringLiteral("Beta"), 2);
    Program program(folder);
    ASSERT_TRUE(program.start()) << Dump(program.shell).toStdString();
    const frmMain& m = program.main;

    EXPECT_TRUE(program.shell.messages.empty()) << Dump(program.shell).toStdString();
    // The first start creates the settings file with one empty line. Later tests put the game
    // folder on that line, so an empty line means that no game is chosen.
    EXPECT_EQ(ReadBytes(ini()), QByteArray("\r\n"));
    // The log is compared whole, so any other window opened during start-up fails here. Later
    // tests count on these two entries when they skip them with mid(2).
    EXPECT_EQ(program.shell.windowLog,
              (QStringList{QStringLiteral("show frmSplash"), QStringLiteral("hide frmSplash")}));
    // Only a lower bound is checked, so more event processing during start-up does not break the
    // test.
    EXPECT_GE(program.shell.processEventsCalls, 1);
    EXPECT_FALSE(program.main.splash->visible);

    EXPECT_FALSE(program.app.CurrentValid);
    EXPECT_FALSE(m.cmdSave.enabled);
    EXPECT_FALSE(m.cmdSaveAs.enabled);
    EXPECT_FALSE(m.cmdCancel.enabled);
    EXPECT_TRUE(m.cmdExit.enabled);
    // Without a game the thumbnails hold a real black picture of 36 x 36, not a null image.
    for (const PictureBox& thumb : m.picThumbCurrent) EXPECT_EQ(thumb.image, BlackImage(36, 36));

    EXPECT_EQ(m.fraCollection.caption, QStringLiteral("Collection : 2 Shipset(s) : 16 Ships"));
    EXPECT_EQ(m.lblCollName[0].caption, QStringLiteral("Alpha"));
    EXPECT_EQ(m.lblCollName[1].caption, QStringLiteral("Beta"));
    // Cells run row by row, eight to a set: 13 = 1 * 8 + 5, which is ship 5 of the second set.
    // That is Beta, whose sheet was made with 2.
    EXPECT_EQ(m.picShipColl[13].image, Thumbnail(MakeSheet(2), 5));
    EXPECT_EQ(program.app.RollNames, kRollNames);
    // Start-up assigns no ship to a slot, so every record still equals a default-built one.
    for (const SlotRecord& slot : program.app.SlotAssignment) EXPECT_EQ(slot, SlotRecord{});
}

TEST_F(StartupTest, ControlsAreLoadedAndLaidOut) {
    Program program(folder);
    ASSERT_TRUE(program.start());
    const frmMain& m = program.main;
    EXPECT_EQ(m.caption, QStringLiteral("Vantorix : Beta"));
    EXPECT_FALSE(m.icon.isNull());
    for (const Button* b :
         {&m.cmdExit, &m.cmdCollUp, &m.cmdCollDown, &m.cmdAll[7], &m.cmdRemove[0]})
        EXPECT_FALSE(b->picture.isNull());
    EXPECT_EQ(m.cmdExit.toolTip, QStringLiteral("Exit Vantorix"));
    EXPECT_EQ(m.cmdAll[3].toolTip, QStringLiteral("Load Entire Shipset"));
    EXPECT_EQ(m.cmdRemove[3].toolTip, QStringLiteral("Remove From Collection"));
    EXPECT_EQ(m.lblSName[5].caption, QStringLiteral("Weasel"));

    // The grid: 64 visible, disabled cells 600 twips apart.
    struct Cell {
        int index, left, top;
    };
    // With column = index % 8 and row = index / 8, left is 240 + 600 * column and top is 360 + 600
    // * row. Cell 63 is column 7, row 7: 240 + 4200 = 4440 and 360 + 4200 = 4560. Cells 7 and 8
    // check the wrap to the next row.
    for (const Cell& c : {Cell{0, 240, 360}, Cell{7, 4440, 360}, Cell{8, 240, 960},
                          Cell{9, 840, 960}, Cell{63, 4440, 4560}}) {
        EXPECT_EQ(m.picShipColl[static_cast<size_t>(c.index)].left, c.left) << c.index;
        EXPECT_EQ(m.picShipColl[static_cast<size_t>(c.index)].top, c.top) << c.index;
    }
    // No set was added in this test, so this is how the cells of an empty collection look.
    for (const PictureBox& cell : m.picShipColl) {
        EXPECT_TRUE(cell.visible);
        EXPECT_FALSE(cell.enabled);
    }
    EXPECT_EQ(m.fraCollection.caption, QStringLiteral("Collection : 0 Shipset(s) : 0 Ships"));
}

TEST_F(StartupTest, GameInSettingsShowsItsShips) {
    const QString game = folder.addGame(7);
    // The settings line is the folder in the local 8-bit encoding, ended by CR LF. It has to be
    // written before start(), which reads it.
    folder.writeIni(game.toLocal8Bit() + "\r\n");
    Program program(folder);
    ASSERT_TRUE(program.start()) << Dump(program.shell).toStdString();
    EXPECT_TRUE(program.app.CurrentValid);
    // A game that has just been shown can be saved under another name at once, while Save stays
    // disabled.
    EXPECT_TRUE(program.main.cmdSaveAs.enabled);
    EXPECT_FALSE(program.main.cmdSave.enabled);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(program.main.picThumbCurrent[static_cast<size_t>(k)].image,
                  Thumbnail(MakeSheet(7), k))
            << k;
}

TEST_F(StartupTest, MissingResourceEndsBeforeSettingsAreTouched) {
    struct Case {
        QString file, message;
    };
    // The two icons are reported by the main form and the picture by the splash form, with
    // different wording but the same number, 53.
    for (const Case& c :
         {Case{QStringLiteral("UpA.ico"), QStringLiteral("Error On Load : frmMain.Load() :53")},
          Case{QStringLiteral("zMultiS.ico"), QStringLiteral("Error On Load : frmMain.Load() :53")},
          Case{QStringLiteral("Splash1.jpg"), QStringLiteral("Error frmSplash.Load() :53")}}) {
        SCOPED_TRACE(c.file.toStdString());
        // Each case needs a folder of its own: a file removed from a shared one would still be
        // missing in the next case and could be the one reported there.
        ProgramFolder broken;
        broken.removeResource(c.file);
        Program program(broken);
        EXPECT_FALSE(program.start());
        EXPECT_EQ(program.shell.texts(), QStringList{c.message});
        EXPECT_EQ(program.shell.messages[0].title, QStringLiteral("Vantorix"));
        // A first start that succeeds leaves this file with one empty line, so its absence shows
        // that start-up stopped before writing it.
        EXPECT_FALSE(QFile::exists(broken.file(QStringLiteral("zVantorix.ini"))));
    }
}

TEST_F(StartupTest, IconThatIsNotAPictureEndsStartUp) {
    // The file is present but its content is no image, which gives 481 in the message where a
    // missing file gives 53.
    WriteBytes(folder.file(QStringLiteral("Trash.ico")), "not an icon");
    Program program(folder);
    EXPECT_FALSE(program.start());
    EXPECT_EQ(program.shell.texts(),
              QStringList{QStringLiteral("Error On Load : frmMain.Load() :481")});
}

TEST_F(StartupTest, EveryWayOutRewritesTheSettingsOnce) {
    const QString game = folder.addGame(3);
    using Exit = void (frmMain::*)();
    // Pointers to member functions let the same checks run on the form's unload, the Exit button
    // and the Exit menu entry.
    for (Exit exit : {&frmMain::Form_Unload, &frmMain::cmdExit_Click, &frmMain::mnuExit_Click}) {
        // The round before left the game folder in the file, so the empty line has to be put back
        // for the check before the exit to hold.
        folder.writeIni("\r\n");
        Program program(folder);
        ASSERT_TRUE(program.start());
        program.app.ContinuumDir = game;                  // as if chosen in the chooser
        EXPECT_EQ(ReadBytes(ini()), QByteArray("\r\n"));  // only memory changed so far
        // A way out must not return to its caller. If it does, ADD_FAILURE is reached; if it
        // throws, the exit code is checked.
        try {
            (program.main.*exit)();
            ADD_FAILURE() << "the program did not end";
        } catch (const ProgramEnded& ended) {
            EXPECT_EQ(ended.exitCode, 0);
        }
        EXPECT_EQ(ReadBytes(ini()), game.toLocal8Bit() + "\r\n");
        // The Program object outlives the exception, so its state can still be read: the exit has
        // cleared the file system pointer.
        EXPECT_EQ(program.app.fileSystem, nullptr);
    }
}

// A bad game folder is no reason to refuse the start, unlike a missing resource. The path stays in
// the file although the folder was never created.
TEST_F(StartupTest, AGameFolderThatCannotBeShownKeepsTheSettings) {
    const QString game = folder.file(QStringLiteral("NoGameHere"));
    folder.writeIni(game.toLocal8Bit() + "\r\n");
    Program program(folder);
    EXPECT_TRUE(program.start());
    EXPECT_EQ(ReadBytes(ini()), game.toLocal8Bit() + "\r\n");
}

// The message for a game whose ships cannot be shown: what is wrong, then what to do.
QString NotShown(const QStringList& whatIsWrong) {
    // The reasons come first, one to a line, then the fixed advice. A sheet of the wrong size
    // gives two reasons, the other cases one.
    return whatIsWrong.join(QStringLiteral("\r\n")) +
           QStringLiteral(
               "\r\nDisplayCurrent() Fail : If you changed your Continuum.exe location,\r\n"
               "choose its folder again with File > Continuum Dir");
}

// While the chooser is open, the player goes to `dir` and presses OK there; without a `dir`,
// the player closes the chooser with its close box.
std::function<void(Window&)> ChooseInChooser(const QString& dir = {}) {
    // The path is captured by value because the callback runs after this function has returned. A
    // captured reference would be dangling by then.
    return [dir](Window& window) {
        // Casting to a reference throws std::bad_cast if some other window is opened, so the
        // callback cannot act on the wrong one.
        auto& chooser = dynamic_cast<frmChooseDir&>(window);
        if (dir.isEmpty()) {
            chooser.Form_Unload();
            return;
        }
        // The folder has to be changed before OK is looked at, as the button's state is checked
        // for the new folder.
        chooser.Dir1_Change(dir);
        // A failed ASSERT returns from this callback only: OK is not pressed, and the test itself
        // runs on to its own checks.
        ASSERT_TRUE(chooser.cmdOK.enabled) << chooser.lblReason.caption.toStdString();
        chooser.cmdOK_Click();
    };
}

// A game folder moved away, deleted or holding a bad sheet: start-up tells it in one message
// and goes on; the window opens without the game's ships, with the collection as usual, and
// once it is shown the chooser opens over it. A good folder chosen there shows its ships and
// is what the settings file keeps.
TEST_F(StartupTest, AGameFolderThatCannotBeShownIsToldAndChosenAgainOnceTheWindowIsShown) {
    folder.addSet(QStringLiteral("Alpha"), 1);
    folder.addSet(QStringLiteral("Beta"), 2);
    const QString moved = folder.file(QStringLiteral("Moved"));
    const QString sheet = moved + QStringLiteral("/graphics/ships.bm2");
    struct Case {
        const char* name;
        // Runs inside the loop, not when the table is built. The lambdas capture by reference,
        // which is fine because the paths and the folder outlive the loop.
        std::function<void()> prepare;
        QString message;
    };
    const Case cases[] = {
        {"moved away", [] {},
         NotShown({QStringLiteral("The game folder ") + DisplayPath(moved) +
                   QStringLiteral(" is not there.")})},
        {"sheet deleted",
         [&] {
             folder.addGame(4, QStringLiteral("Moved"));
             QFile::remove(sheet);
         },
         NotShown({QStringLiteral("The game folder ") + DisplayPath(moved) +
                   QStringLiteral(" has no ") + DisplayPath(QStringLiteral("graphics/ships.bm2")) +
                   QStringLiteral(" or .bmp.")})},
        {"sheet of the wrong size",
         [&] {
             folder.addGame(4, QStringLiteral("Moved"));
             // Replaces the good sheet that addGame made by one 152 rows too short: 1000 where
             // 1152 are needed.
             WriteBitmap(sheet, MakeSheet(4, 360, 1000));
         },
         NotShown({QStringLiteral("Invalid Ships File Size"),
                   DisplayPath(sheet) + QStringLiteral(" is 360 x 1000, needs 360 x 1152.")})},
    };
    // Lies beside the "Moved" folder and not in it, so clearing that folder between cases leaves
    // this game intact.
    const QString good = folder.addGame(6, QStringLiteral("Found"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left. This must come before prepare(), and for "moved away"
        // it is all that is needed.
        QDir(moved).removeRecursively();
        c.prepare();
        folder.writeIni(moved.toLocal8Bit() + "\r\n");
        Program program(folder);
        const frmMain& m = program.main;
        ASSERT_TRUE(program.start()) << Dump(program.shell).toStdString();

        EXPECT_EQ(program.shell.texts(), QStringList{c.message});
        EXPECT_EQ(program.shell.messages[0].buttons, MsgButtons::OK);
        EXPECT_EQ(program.shell.windowLog,
                  (QStringList{QStringLiteral("show frmSplash"), QStringLiteral("hide frmSplash")}))
            << "the chooser waits until the window is shown";
        EXPECT_FALSE(program.app.CurrentValid);
        EXPECT_FALSE(m.cmdSave.enabled);
        EXPECT_FALSE(m.cmdSaveAs.enabled);
        EXPECT_FALSE(m.cmdCancel.enabled);
        for (const PictureBox& thumb : m.picThumbCurrent) EXPECT_TRUE(IsBlack(thumb.image));
        EXPECT_EQ(m.fraCollection.caption, QStringLiteral("Collection : 2 Shipset(s) : 16 Ships"));
        EXPECT_EQ(m.picShipColl[13].image, Thumbnail(MakeSheet(2), 5));

        // The window is on screen: the chooser comes over it, and a good folder is taken.
        program.shell.onModal = ChooseInChooser(good);
        program.main.Form_Shown();
        // Skips the two splash entries, leaving what Form_Shown added: the chooser opened, then
        // hidden.
        EXPECT_EQ(program.shell.windowLog.mid(2),
                  (QStringList{QStringLiteral("modal frmChooseDir"),
                               QStringLiteral("hide frmChooseDir")}));
        EXPECT_EQ(program.shell.texts(), QStringList{c.message}) << "nothing more to tell";
        EXPECT_TRUE(program.app.CurrentValid);
        EXPECT_TRUE(m.cmdSaveAs.enabled);
        EXPECT_FALSE(m.cmdSave.enabled);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(m.picThumbCurrent[static_cast<size_t>(k)].image, Thumbnail(MakeSheet(6), k))
                << k;

        // Shown again (after being minimised, say), the window opens no chooser.
        program.main.Form_Shown();
        // Two splash entries and two from the chooser make 4; a second chooser would add to them.
        EXPECT_EQ(program.shell.windowLog.size(), 4);
        // The chosen folder is looked for in the file after the exit, since the way out rewrites
        // the settings.
        EXPECT_THROW(program.main.Form_Unload(), ProgramEnded);
        EXPECT_EQ(ReadBytes(ini()), good.toLocal8Bit() + "\r\n");
    }
}

// A good game folder opens no chooser when the window is shown.
TEST_F(StartupTest, AGoodGameFolderOpensNoChooserWhenTheWindowIsShown) {
    folder.writeIni(folder.addGame(7).toLocal8Bit() + "\r\n");
    Program program(folder);
    ASSERT_TRUE(program.start());
    program.main.Form_Shown();
    EXPECT_TRUE(program.shell.messages.empty()) << Dump(program.shell).toStdString();
    // Just the splash being shown and hidden; a chooser would make the log longer.
    EXPECT_EQ(program.shell.windowLog.size(), 2)
        << program.shell.windowLog.join(u',').toStdString();
    EXPECT_TRUE(program.app.CurrentValid);
}

// Closing the chooser without choosing leaves the program as it was started: the game folder
// is told again (File > Continuum Dir finds it next time), and the collection works: a whole
// set is loaded and stored with Save As, though Save stays disabled.
TEST_F(StartupTest, ClosingTheChooserLeavesTheCollectionUsable) {
    folder.addSet(QStringLiteral("Alpha"), 1);
    folder.addSet(QStringLiteral("Beta"), 2);
    const QString moved = folder.file(QStringLiteral("Moved"));
    // The folder named here is never created, so the start runs into the "is not there" message.
    folder.writeIni(moved.toLocal8Bit() + "\r\n");
    Program program(folder);
    frmMain& m = program.main;
    ASSERT_TRUE(program.start());
    // Without a folder the callback uses the close box, so nothing is chosen.
    program.shell.onModal = ChooseInChooser();
    m.Form_Shown();
    const QString told = NotShown({QStringLiteral("The game folder ") + DisplayPath(moved) +
                                   QStringLiteral(" is not there.")});
    // The same text appears twice: once from start(), once after the chooser was closed.
    EXPECT_EQ(program.shell.texts(), (QStringList{told, told}));
    EXPECT_EQ(program.app.ContinuumDir, moved);
    EXPECT_FALSE(program.app.CurrentValid);
    for (const PictureBox& thumb : m.picThumbCurrent) EXPECT_TRUE(IsBlack(thumb.image));

    // Row 1 of the collection is Beta, made with 2, so the eight slots must show the ships of
    // MakeSheet(2).
    m.cmdAll_Click(1);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(m.picThumbCurrent[static_cast<size_t>(k)].image, Thumbnail(MakeSheet(2), k));
    EXPECT_FALSE(m.cmdSave.enabled);
    EXPECT_TRUE(m.cmdSaveAs.enabled);
    EXPECT_TRUE(m.cmdCancel.enabled);

    program.shell.messages.clear();
    // The name for the new set is queued before the click, because Save As asks for it while it
    // runs.
    program.shell.inputs.push_back(QStringLiteral("Copied"));
    m.cmdSaveAs_Click();
    // QImage also compares the pixel format, so both sides are converted to the same one;
    // otherwise equal colours could still count as different.
    EXPECT_EQ(LoadPicture(folder.file(QStringLiteral("Shipsets/Copied/Ships.bmp")))
                  .convertToFormat(QImage::Format_RGB32),
              MakeSheet(2).convertToFormat(QImage::Format_RGB32))
        << Dump(program.shell).toStdString();
    EXPECT_TRUE(m.CollectionNames.contains(QStringLiteral("Copied")));
}

TEST_F(StartupTest, AboutAndUsageShowTheirTexts) {
    Program program(folder);
    ASSERT_TRUE(program.start());
    QStringList labels;
    // One callback serves both windows: About adds four labels, Usage two. A pointer cast gives
    // null for the other type, so each branch skips the window it is not meant for.
    program.shell.onModal = [&](Window& w) {
        if (auto* about = dynamic_cast<frmAbout*>(&w)) {
            labels << about->caption << about->lblAbout.caption << about->Label1.caption
                   << about->Label2.caption;
            EXPECT_EQ(about->Label4.caption.count(QStringLiteral("\r\n")), 2);
            EXPECT_FALSE(about->icon.isNull());
        }
        if (auto* usage = dynamic_cast<frmUsage*>(&w))
            labels << usage->caption << usage->Label1.caption;
    };
    program.main.mnuAbout_Click();
    program.main.mnuAbout_Click();
    program.main.mnuUsage_Click();
    // Two showings of About and one of Usage give 4 + 4 + 2 = 10. Usage therefore starts at index
    // 8, and the ASSERT protects the indexing below.
    ASSERT_EQ(labels.size(), 10);
    EXPECT_EQ(labels.mid(0, 4), labels.mid(4, 4));  // rebuilt alike on every showing
    EXPECT_EQ(labels[0], QStringLiteral("About Vantorix"));
    EXPECT_EQ(labels[1], QStringLiteral("Quarnelby's Subspace / Continuum Vantorix"));
    EXPECT_EQ(labels[2], QStringLiteral(".9 Beta August 27, 2006"));
    EXPECT_EQ(
        labels[3],
        QStringLiteral("This Program is for use at your own risk. I maintain that it is free from "
                       "Damaging or Malicious code to the best of my knowledge and ability."));
    EXPECT_EQ(labels[8], QStringLiteral("How to Use Vantorix"));
    const QString usage = labels[9];
    EXPECT_TRUE(
        usage.startsWith(QStringLiteral("Choosing Your Continuum Directory : Clicking "
                                        "File/Continuum Dir will allow you to choose")));
    EXPECT_TRUE(usage.endsWith(QStringLiteral("colors to be ignored.")));
    EXPECT_EQ(usage.count(QStringLiteral("\r\n\r\n")), 5);
    // It describes this program: the trash button removes a set, the arrow loads one, sets
    // are added through the menu or by dragging, and current ships are recoloured.
    const QStringList paragraphs = usage.split(QStringLiteral("\r\n\r\n"));
    // Five blank lines separate six paragraphs. The count is asserted first because paragraphs up
    // to index 5 are read.
    ASSERT_EQ(paragraphs.size(), 6);
    EXPECT_TRUE(
        paragraphs[1].startsWith(QStringLiteral("Adding Shipsets into the Collection : "
                                                "Click File/Add Ship Set...")));
    EXPECT_TRUE(paragraphs[1].contains(QStringLiteral("drag them onto the Collection")));
    EXPECT_TRUE(paragraphs[2].contains(QStringLiteral("Click the Trash icon")));
    EXPECT_FALSE(usage.contains(QStringLiteral("Angle"))) << "no button of that look exists";
    EXPECT_TRUE(paragraphs[3].contains(QStringLiteral("with the Left Arrow icon")));
    EXPECT_TRUE(paragraphs[5].startsWith(
        QStringLiteral("Recolouring Ships : Right Click any Ship in the Current Set")));
    EXPECT_FALSE(usage.contains(QStringLiteral("  "))) << "no doubled spaces";
    EXPECT_EQ(program.shell.windowLog.mid(2),
              (QStringList{QStringLiteral("modal frmAbout"), QStringLiteral("modal frmAbout"),
                           QStringLiteral("modal frmUsage")}));
}

TEST_F(StartupTest, AboutWithoutIconEndsTheProgram) {
    Program program(folder);
    ASSERT_TRUE(program.start());
    // Removed only after a successful start, since the main form needs the same icon to load. The
    // failure then comes when About is opened.
    folder.removeResource(QStringLiteral("zMultiS.ico"));
    EXPECT_THROW(program.main.mnuAbout_Click(), ProgramEnded);
    EXPECT_EQ(program.shell.texts(), QStringList{QStringLiteral("Error frmAbout.Load() :53")});
    EXPECT_THROW(program.main.mnuUsage_Click(), ProgramEnded);
    // The message from About is still recorded, so only the last one belongs to Usage.
    EXPECT_EQ(program.shell.texts().last(), QStringLiteral("Error frmUsage.Load() :53"));
}

}  // namespace
}  // namespace vx::test
