#include "Fixtures.h"
#include "ui/MainView.h"
#include "ui/QtShell.h"

#include <QAction>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace vx::test {
namespace {

constexpr int kGameSeed = 7;
const std::map<QString, int> kSetSeeds = {
    {QStringLiteral("Alpha"), 1}, {QStringLiteral("Bravo"), 2}, {QStringLiteral("Charlie"), 3}};

// Whether the 36 x 36 square of `shot` at `at` shows frame 0 of `ship` of MakeSheet(seed).
::testing::AssertionResult ShowsThumbnailAt(const QImage& shot, QPoint at, int seed, int ship) {
    for (int y = 0; y < 36; ++y) {
        for (int x = 0; x < 36; ++x) {
            const QRgb seen = shot.pixel(at.x() + x, at.y() + y) | 0xff000000u;
            if (seen != SheetPixel(seed, x, 144 * ship + y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") of the square at ("
                                                     << at.x() << ", " << at.y() << ") is not frame 0 of ship "
                                                     << ship << " of sheet " << seed;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsBlackAt(const QImage& shot, QPoint at) {
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x)
            if ((shot.pixel(at.x() + x, at.y() + y) & 0xffffff) != 0)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is not black";
    return ::testing::AssertionSuccess();
}

// A game and three sets, started up through the test shell and shown in the main view.
class MainViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString game = folder.addGame(kGameSeed);
        for (const auto& [name, seed] : kSetSeeds) folder.addSet(name, seed);
        folder.writeIni(QFile::encodeName(game) + "\r\n");
        program = std::make_unique<Program>(folder);
        ASSERT_TRUE(program->start()) << program->shell.texts().join(u'|').toStdString();
        view = std::make_unique<MainView>(program->main);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    template <class W>
    W* widget(const QString& name) const {
        W* found = view->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    PictureButton* button(const QString& name) const { return widget<PictureButton>(name); }
    QString label(const QString& name) const { return widget<TextLabel>(name)->text(); }

    ProgramFolder folder;
    std::unique_ptr<Program> program;
    std::unique_ptr<MainView> view;
};

TEST_F(MainViewTest, ThumbnailsAndCellsShowTheCoresPixelsAtTheirPlaces) {
    ASSERT_EQ(view->client()->size(), QSize(678, 398));
    const QImage shot = view->client()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(678, 398));

    // Frame1 lies at 16, 16; thumbnail k at 16, 24 + 40 k inside it.
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(ShowsThumbnailAt(shot, {16 + 16, 16 + 24 + 40 * k}, kGameSeed, k)) << "slot " << k;

    // fraCollection lies at 152, 16; cell i at 16 + 40 (i mod 8), 24 + 40 (i div 8) inside it.
    const QStringList& sets = program->main.CollectionNames;
    ASSERT_EQ(sets.size(), 3);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const QPoint at(152 + 16 + 40 * column, 16 + 24 + 40 * row);
            if (row < sets.size())
                EXPECT_TRUE(ShowsThumbnailAt(shot, at, kSetSeeds.at(sets[row]), column)) << sets[row].toStdString();
            else
                EXPECT_TRUE(IsBlackAt(shot, at)) << "row " << row << ", column " << column;
        }
    }
}

TEST_F(MainViewTest, CaptionsNamesAndButtonStatesMirrorTheCore) {
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Vantorix : Beta"));
    EXPECT_EQ(widget<GroupFrame>(QStringLiteral("Frame1"))->caption(), QStringLiteral("Current Ships"));
    EXPECT_EQ(widget<GroupFrame>(QStringLiteral("fraCollection"))->caption(),
              QStringLiteral("Collection : 3 Shipset(s) : 24 Ships"));
    const QStringList names = {"Warbird", "Javelin", "Spider", "Leviathan", "Terrier", "Weasel", "Lancaster", "Shark"};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(label(QStringLiteral("lblSName(%1)").arg(k)), names[k]);
    for (int j = 0; j < 8; ++j) {
        const bool filled = j < 3;
        EXPECT_EQ(label(QStringLiteral("lblCollName(%1)").arg(j)),
                  filled ? program->main.CollectionNames[j] : QString());
        EXPECT_EQ(button(QStringLiteral("cmdAll(%1)").arg(j))->isEnabled(), filled) << j;
        EXPECT_EQ(button(QStringLiteral("cmdRemove(%1)").arg(j))->isEnabled(), filled) << j;
        EXPECT_EQ(button(QStringLiteral("cmdRemove(%1)").arg(j))->toolTip(), QStringLiteral("Remove From Collection"));
    }

    struct Expected {
        const char* name;
        bool enabled;
        const char* caption;
        const char* toolTip;
    };
    const Expected buttons[] = {
        {"cmdSave", false, "Save", "Saves current Ships into game Directory"},
        {"cmdSaveAs", true, "Save As", "Saves Current Ships into Collection"},
        {"cmdCancel", false, "Cancel", ""},
        {"cmdExit", true, "", "Exit Vantorix"},
        {"cmdCollUp", false, "", ""},
        {"cmdCollDown", false, "", ""},
    };
    for (const Expected& e : buttons) {
        PictureButton* b = button(QString::fromLatin1(e.name));
        EXPECT_EQ(b->isEnabled(), e.enabled) << e.name;
        EXPECT_EQ(b->text(), QString::fromLatin1(e.caption)) << e.name;
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(e.toolTip)) << e.name;
    }
    EXPECT_EQ(button(QStringLiteral("cmdExit"))->picture().cacheKey(), program->main.cmdExit.picture.cacheKey());

    // A change in the core reaches the widgets with the next refresh.
    program->main.cmdSave.enabled = true;
    program->main.lblSName[2].bold = true;
    program->main.lblShipDesc.caption = QStringLiteral("Bravo : Spider");
    program->main.picThumbCurrent[4].image.fill(qRgb(10, 200, 30));
    view->refresh();
    EXPECT_TRUE(button(QStringLiteral("cmdSave"))->isEnabled());
    EXPECT_TRUE(widget<TextLabel>(QStringLiteral("lblSName(2)"))->font().bold());
    EXPECT_FALSE(widget<TextLabel>(QStringLiteral("lblSName(3)"))->font().bold());
    EXPECT_EQ(label(QStringLiteral("lblShipDesc")), QStringLiteral("Bravo : Spider"));
    const QImage thumb = widget<PixelBox>(QStringLiteral("picThumbCurrent(4)"))->grab().toImage();
    EXPECT_EQ(thumb.pixel(20, 20) | 0xff000000u, qRgb(10, 200, 30));
}

TEST_F(MainViewTest, HelpMenuItemsOpenTheCoresWindows) {
    const struct {
        const char* action;
        const char* logged;
    } cases[] = {{"mnuAbout", "modal frmAbout"}, {"mnuUsage", "modal frmUsage"}};
    for (const auto& c : cases) {
        program->shell.windowLog.clear();
        widget<QAction>(QString::fromLatin1(c.action))->trigger();
        EXPECT_EQ(program->shell.windowLog, QStringList{QString::fromLatin1(c.logged)}) << c.action;
    }
    // Choosing the game directory is not offered yet.
    EXPECT_FALSE(widget<QAction>(QStringLiteral("mnuContDir"))->isEnabled());
}

// File > Exit, the Exit button and closing the window all end the program through the core's
// shut-down, which rewrites the settings file.
TEST(MainViewExit, EveryWayOutRewritesTheSettingsFileAndEnds) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct {
        const char* name;
        std::function<void(MainView&)> act;
    } ways[] = {
        {"File > Exit", [](MainView& v) { v.findChild<QAction*>(QStringLiteral("mnuExit"))->trigger(); }},
        {"Exit button",
         [](MainView& v) { QTest::mouseClick(v.findChild<PictureButton*>(QStringLiteral("cmdExit")), Qt::LeftButton); }},
        {"title bar", [](MainView& v) { v.close(); }},
    };
    for (const auto& way : ways) {
        ProgramFolder folder;
        const QString game = folder.addGame(kGameSeed);
        const QByteArray ini = QFile::encodeName(game) + "\r\n";
        folder.writeIni(ini);
        const QString iniPath = folder.file(QStringLiteral("zVantorix.ini"));
        EXPECT_EXIT(
            {
                QtShell shell;
                AppState app(shell, folder.path);
                frmMain form(app);
                MainView view(form);
                shell.setMainWindow(&view);
                form.Form_Load();
                view.refresh();
                view.show();
                QFile::remove(iniPath);  // so that only the shut-down can bring it back
                way.act(view);
                std::_Exit(3);  // not reached when the way out works
            },
            ::testing::ExitedWithCode(0), "")
            << way.name;
        EXPECT_EQ(ReadBytes(iniPath), ini) << way.name;
    }
}

}  // namespace
}  // namespace vx::test
