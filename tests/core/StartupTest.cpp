#include "Fixtures.h"
#include "ships/ShipGraphics.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

QString Dump(const TestShell& shell) {
    return shell.texts().join(QStringLiteral(" | "));
}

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
    EXPECT_EQ(ReadBytes(ini()), QByteArray("\r\n"));
    EXPECT_EQ(program.shell.windowLog,
              (QStringList{QStringLiteral("show frmSplash"), QStringLiteral("hide frmSplash")}));
    EXPECT_GE(program.shell.processEventsCalls, 1);
    EXPECT_FALSE(program.main.splash->visible);

    EXPECT_FALSE(program.app.CurrentValid);
    EXPECT_FALSE(m.cmdSave.enabled);
    EXPECT_FALSE(m.cmdSaveAs.enabled);
    EXPECT_FALSE(m.cmdCancel.enabled);
    EXPECT_TRUE(m.cmdExit.enabled);
    for (const PictureBox& thumb : m.picThumbCurrent) EXPECT_EQ(thumb.image, BlackImage(36, 36));

    EXPECT_EQ(m.fraCollection.caption, QStringLiteral("Collection : 2 Shipset(s) : 16 Ships"));
    EXPECT_EQ(m.lblCollName[0].caption, QStringLiteral("Alpha"));
    EXPECT_EQ(m.lblCollName[1].caption, QStringLiteral("Beta"));
    EXPECT_EQ(m.picShipColl[13].image, Thumbnail(MakeSheet(2), 5));
    EXPECT_EQ(program.app.RollNames, kRollNames);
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
    for (const Cell& c : {Cell{0, 240, 360}, Cell{7, 4440, 360}, Cell{8, 240, 960},
                          Cell{9, 840, 960}, Cell{63, 4440, 4560}}) {
        EXPECT_EQ(m.picShipColl[static_cast<size_t>(c.index)].left, c.left) << c.index;
        EXPECT_EQ(m.picShipColl[static_cast<size_t>(c.index)].top, c.top) << c.index;
    }
    for (const PictureBox& cell : m.picShipColl) {
        EXPECT_TRUE(cell.visible);
        EXPECT_FALSE(cell.enabled);
    }
    EXPECT_EQ(m.fraCollection.caption, QStringLiteral("Collection : 0 Shipset(s) : 0 Ships"));
}

TEST_F(StartupTest, GameInSettingsShowsItsShips) {
    const QString game = folder.addGame(7);
    folder.writeIni(game.toLocal8Bit() + "\r\n");
    Program program(folder);
    ASSERT_TRUE(program.start()) << Dump(program.shell).toStdString();
    EXPECT_TRUE(program.app.CurrentValid);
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
    for (const Case& c :
         {Case{QStringLiteral("UpA.ico"), QStringLiteral("Error On Load : frmMain.Load() :53")},
          Case{QStringLiteral("zMultiS.ico"), QStringLiteral("Error On Load : frmMain.Load() :53")},
          Case{QStringLiteral("Splash1.jpg"), QStringLiteral("Error frmSplash.Load() :53")}}) {
        SCOPED_TRACE(c.file.toStdString());
        ProgramFolder broken;
        broken.removeResource(c.file);
        Program program(broken);
        EXPECT_FALSE(program.start());
        EXPECT_EQ(program.shell.texts(), QStringList{c.message});
        EXPECT_EQ(program.shell.messages[0].title, QStringLiteral("Vantorix"));
        EXPECT_FALSE(QFile::exists(broken.file(QStringLiteral("zVantorix.ini"))));
    }
}

TEST_F(StartupTest, IconThatIsNotAPictureEndsStartUp) {
    WriteBytes(folder.file(QStringLiteral("Trash.ico")), "not an icon");
    Program program(folder);
    EXPECT_FALSE(program.start());
    EXPECT_EQ(program.shell.texts(),
              QStringList{QStringLiteral("Error On Load : frmMain.Load() :481")});
}

TEST_F(StartupTest, EveryWayOutRewritesTheSettingsOnce) {
    const QString game = folder.addGame(3);
    using Exit = void (frmMain::*)();
    for (Exit exit : {&frmMain::Form_Unload, &frmMain::cmdExit_Click, &frmMain::mnuExit_Click}) {
        folder.writeIni("\r\n");
        Program program(folder);
        ASSERT_TRUE(program.start());
        program.app.ContinuumDir = game;                  // as if chosen in the chooser
        EXPECT_EQ(ReadBytes(ini()), QByteArray("\r\n"));  // only memory changed so far
        try {
            (program.main.*exit)();
            ADD_FAILURE() << "the program did not end";
        } catch (const ProgramEnded& ended) {
            EXPECT_EQ(ended.exitCode, 0);
        }
        EXPECT_EQ(ReadBytes(ini()), game.toLocal8Bit() + "\r\n");
        EXPECT_EQ(program.app.fileSystem, nullptr);
    }
}

TEST_F(StartupTest, FailureThatEndsTheProgramKeepsTheOldSettings) {
    const QString game = folder.file(QStringLiteral("NoGameHere"));
    folder.writeIni(game.toLocal8Bit() + "\r\n");
    Program program(folder);
    EXPECT_FALSE(program.start());
    EXPECT_EQ(ReadBytes(ini()), game.toLocal8Bit() + "\r\n");
}

TEST_F(StartupTest, AboutAndUsageShowTheirTexts) {
    Program program(folder);
    ASSERT_TRUE(program.start());
    QStringList labels;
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
    folder.removeResource(QStringLiteral("zMultiS.ico"));
    EXPECT_THROW(program.main.mnuAbout_Click(), ProgramEnded);
    EXPECT_EQ(program.shell.texts(), QStringList{QStringLiteral("Error frmAbout.Load() :53")});
    EXPECT_THROW(program.main.mnuUsage_Click(), ProgramEnded);
    EXPECT_EQ(program.shell.texts().last(), QStringLiteral("Error frmUsage.Load() :53"));
}

}  // namespace
}  // namespace vx::test
