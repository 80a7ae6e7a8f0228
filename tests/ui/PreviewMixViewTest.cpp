// The Preview Mix window on the desktop: opened from the View menu through the Qt shell, drawn
// enlarged from the core's frames, turned by its own timer and closed by its title-bar button.
#include "DesktopProgram.h"
#include "app/frmPreviewMix.h"
#include "ui/PreviewMixView.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {
namespace {

constexpr int kGameSeed = 7;
constexpr int kSetSeed = 3;

// Whether the box shows frame `frame` of `ship` of MakeSheet(seed), each picture pixel a
// zoom x zoom block.
::testing::AssertionResult ShowsEnlargedFrame(PixelBox* box, int zoom, int seed, int ship,
                                              int frame) {
    const QImage shot = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shot.size() != QSize(36, 36) * zoom)
        return ::testing::AssertionFailure() << "the box is " << shot.width() << " wide";
    const int left = 36 * (frame % 10), top = 144 * ship + 36 * (frame / 10);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if ((shot.pixel(x, y) | 0xff000000u) !=
                SheetPixel(seed, left + x / zoom, top + y / zoom))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is not of frame " << frame
                       << " of ship " << ship << " of sheet " << seed;
    return ::testing::AssertionSuccess();
}

// The game (sheet kGameSeed) and one set, Alpha (sheet kSetSeed), in the desktop program.
struct GameAndAlpha {
    GameAndAlpha() {
        folder.writeIni(QFile::encodeName(folder.addGame(kGameSeed)) + "\r\n");
        folder.addSet(QStringLiteral("Alpha"), kSetSeed);
        desktop = std::make_unique<DesktopProgram>(folder);
    }
    // Alpha's Leviathan dragged onto slot 6, as the mouse does it.
    void dropLeviathanOnSlot6() const {
        frmMain& main = desktop->main;
        main.picShipColl_MouseMove(3);
        main.picShipColl_MouseDown(3, MouseButton::Left);
        main.picThumbCurrent_DragDrop(6, 3);
        main.DragEnded();
        desktop->view->refresh();
    }
    ProgramFolder folder;
    std::unique_ptr<DesktopProgram> desktop;
};

TEST(PreviewMixView, OpensFromTheViewMenuTurnsFollowsTheMixAndCloses) {
    const GameAndAlpha world;
    DesktopProgram& desktop = *world.desktop;
    ASSERT_TRUE(desktop.exposed());
    frmMain& main = desktop.main;
    const QtShell& shell = desktop.shell;
    MainView& view = *desktop.view;

    // View lies between File and Help.
    QStringList menus;
    for (QAction* action : view.menuBar()->actions())
        if (action->menu()) menus.push_back(action->menu()->objectName());
    ASSERT_TRUE(menus.contains(QStringLiteral("mnuView"))) << menus.join(u' ').toStdString();
    EXPECT_LT(menus.indexOf(QStringLiteral("mnuFile")), menus.indexOf(QStringLiteral("mnuView")));
    EXPECT_LT(menus.indexOf(QStringLiteral("mnuView")), menus.indexOf(QStringLiteral("mnuHelp")));
    auto* item = view.findChild<QAction*>(QStringLiteral("mnuPreviewMix"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Preview Mix"));

    item->trigger();
    ASSERT_NE(main.previewMix, nullptr);
    frmPreviewMix& preview = *main.previewMix;
    auto* window = qobject_cast<PreviewMixView*>(shell.viewOf(preview));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Preview Mix"));
    EXPECT_FALSE(window->isModal());
    EXPECT_GE(window->zoom(), 2) << "the test screen has room for twice the size";
    auto box = [&](int k) {
        return window->findChild<PixelBox*>(QStringLiteral("picSlot(%1)").arg(k));
    };
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(ShowsEnlargedFrame(box(k), window->zoom(), kGameSeed, k, 0)) << "slot " << k;
    EXPECT_EQ(window->findChild<TextLabel*>(QStringLiteral("lblSlot(3)"))->text(),
              QStringLiteral("Leviathan"));

    // Its own timer turns it, 100 ms a frame, and each tick draws the core's frame.
    auto* timer = window->findChild<QTimer*>(QStringLiteral("tmrTurn"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.frame >= 2; }, 2000));

    // A ship dropped in the main window turns in the preview from its next tick on.
    world.dropLeviathanOnSlot6();
    const int dropped = preview.frame;
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview.frame != dropped; }, 2000));
    EXPECT_TRUE(ShowsEnlargedFrame(box(6), window->zoom(), kSetSeed, 3, preview.frame));
    EXPECT_TRUE(ShowsEnlargedFrame(box(5), window->zoom(), kGameSeed, 5, preview.frame));
    EXPECT_TRUE(window->findChild<TextLabel*>(QStringLiteral("lblSlot(6)"))->font().bold());

    // The title-bar button closes it and stops its timer; the menu opens it afresh.
    window->close();
    EXPECT_FALSE(preview.visible);
    EXPECT_FALSE(preview.tmrTurn.enabled);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(shell.viewOf(preview), nullptr);
    item->trigger();
    auto* again = qobject_cast<PreviewMixView*>(shell.viewOf(preview));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(preview.frame, 0);
    EXPECT_TRUE(ShowsEnlargedFrame(again->findChild<PixelBox*>(QStringLiteral("picSlot(6)")),
                                   again->zoom(), kSetSeed, 3, 0));
    QTest::keyClick(again, Qt::Key_Escape);
    EXPECT_FALSE(preview.visible);
}

// Undo and Redo answer their keys while the preview is the active window, and the preview
// follows them.
TEST(PreviewMixView, TheUndoAndRedoKeysWorkWhileItIsActive) {
    const GameAndAlpha world;
    DesktopProgram& desktop = *world.desktop;
    ASSERT_TRUE(desktop.exposed());
    frmMain& main = desktop.main;
    world.dropLeviathanOnSlot6();
    const SlotRecord dropped = main.app.SlotAssignment[6];
    ASSERT_NE(dropped, SlotRecord{});

    desktop.view->findChild<QAction*>(QStringLiteral("mnuPreviewMix"))->trigger();
    auto* window = qobject_cast<PreviewMixView*>(desktop.shell.viewOf(*main.previewMix));
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(main.app.SlotAssignment[6], SlotRecord{});
    auto* slot6 = window->findChild<PixelBox*>(QStringLiteral("picSlot(6)"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return bool(
                ShowsEnlargedFrame(slot6, window->zoom(), kGameSeed, 6, main.previewMix->frame));
        },
        2000));
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(main.app.SlotAssignment[6], dropped);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);  // nothing left
    EXPECT_EQ(main.app.SlotAssignment[6], dropped);
    EXPECT_TRUE(main.previewMix->visible);
}

// The largest whole factor up to 3 at which the window, with a title bar and frame, fits the
// screen's free area.
TEST(PreviewMixView, TakesTheLargestFactorThatFitsTheScreen) {
    const struct {
        QSize available;
        int zoom;
    } cases[] = {{{1920, 1040}, 3}, {{1024, 740}, 3}, {{987, 740}, 2}, {{800, 560}, 2},
                 {{699, 560}, 1},   {{1920, 150}, 1}, {{0, 0}, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(PreviewMixView::ZoomFor(c.available), c.zoom)
            << c.available.width() << " x " << c.available.height();
}

}  // namespace
}  // namespace vx::test
