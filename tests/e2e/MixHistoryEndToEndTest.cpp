// The real program under Xvfb: a drop undone with Ctrl+Z and redone with Ctrl+Y.
#include "EndToEnd.h"

namespace vx::e2e {
namespace {

TEST_F(EndToEnd, CtrlZUndoesADropAndCtrlYRedoesIt) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QImage gameShip = vx::Thumbnail(gameSheet(), 0);
    const QImage shark = vx::Thumbnail(setSheet(setNames()[1]), 7);  // row 1, column 7
    // Checked before the drop, so that finding this picture again after Ctrl+Z means the slot
    // really went back.
    ASSERT_TRUE(ShowsAt(before, *client + SlotAt(0), gameShip));

    // Cell 15 is 8 * 1 + 7, the Shark's row and column; adding 18 presses and releases at the
    // middle of the 36-pixel pictures.
    drag(*client + CellAt(15) + QPoint(18, 18), *client + SlotAt(0) + QPoint(18, 18));
    const QImage dropped = screenshot();
    ASSERT_TRUE(ShowsAt(dropped, *client + SlotAt(0), shark)) << "the drop did not land";
    ASSERT_TRUE(LooksEnabled(dropped, kCancelButton.translated(*client)));

    // xdotool's keys go to the focused window, so the main window needs the focus before the
    // shortcut.
    focusMain();
    key("ctrl+z");
    const QImage undone = screenshot();
    undone.save(dir.filePath(QStringLiteral("undone.png")));
    EXPECT_TRUE(ShowsAt(undone, *client + SlotAt(0), gameShip))
        << "slot 0 does not show the game's";
    // The only change is undone, so both buttons must be disabled again, as before the drop.
    EXPECT_FALSE(LooksEnabled(undone, kSaveButton.translated(*client)));
    EXPECT_FALSE(LooksEnabled(undone, kCancelButton.translated(*client)));

    key("ctrl+y");
    const QImage redone = screenshot();
    EXPECT_TRUE(ShowsAt(redone, *client + SlotAt(0), shark)) << "slot 0 does not show the Shark";
    EXPECT_TRUE(LooksEnabled(redone, kCancelButton.translated(*client)));
}

}  // namespace
}  // namespace vx::e2e
