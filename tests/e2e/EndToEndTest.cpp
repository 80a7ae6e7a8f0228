// Starts the real program under Xvfb on a demo world and checks what the screen shows.
#include "EndToEnd.h"

namespace vx::e2e {
namespace {

TEST_F(EndToEnd, ShowsTheGameShipsAndTheCollectionAndExitsCleanly) {
    const QImage screen = screenshot();
    ASSERT_FALSE(screen.isNull());
    screen.save(dir.filePath(QStringLiteral("startup.png")));

    // The eight current thumbnails, one below the other, 40 pixels apart.
    std::optional<QPoint> first;
    for (int k = 0; k < 8; ++k) {
        const auto at = Find(screen, vx::Thumbnail(gameSheet(), k));
        ASSERT_TRUE(at) << "current ship " << k << " is not on screen";
        if (!first) first = at;
        EXPECT_EQ(*at, *first + QPoint(0, 40 * k)) << k;
    }
    // The first collection rows: the sets in name order, 40 pixels apart each way.
    const QStringList sets = setNames();
    std::optional<QPoint> cell0;
    for (int row = 0; row < 2; ++row) {
        for (int k = 0; k < 8; ++k) {
            const auto at = Find(screen, vx::Thumbnail(setSheet(sets[row]), k));
            ASSERT_TRUE(at) << sets[row].toStdString() << " ship " << k << " is not on screen";
            if (!cell0) cell0 = at;
            EXPECT_EQ(*at, *cell0 + QPoint(40 * k, 40 * row));
        }
    }

    // The exit button, at its place in the window, ends the program and rewrites the settings.
    const QPoint client = *first - QPoint(32, 40);
    click(client + QPoint(640 + 16, 360 + 16));
    ASSERT_TRUE(app.waitForFinished(10000));
    EXPECT_EQ(app.exitCode(), 0);
    QFile ini(program + QStringLiteral("/zVantorix.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), game.toLocal8Bit() + "\r\n");
}

// A left press on a collection ship drags it; released on slot 0 the slot shows that ship and
// Save and Cancel become available.
TEST_F(EndToEnd, DraggingACollectionShipOntoSlot0ShowsItThere) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    EXPECT_FALSE(LooksEnabled(before, kSaveButton.translated(*client)));
    EXPECT_FALSE(LooksEnabled(before, kCancelButton.translated(*client)));

    // The second set's Shark: row 1, column 7.
    const QImage shark = vx::Thumbnail(setSheet(setNames()[1]), 7);
    ASSERT_TRUE(ShowsAt(before, *client + CellAt(15), shark));
    ASSERT_FALSE(ShowsAt(before, *client + SlotAt(0), shark));
    drag(*client + CellAt(15) + QPoint(18, 18), *client + SlotAt(0) + QPoint(18, 18));

    const QImage after = screenshot();
    after.save(dir.filePath(QStringLiteral("dropped.png")));
    EXPECT_TRUE(ShowsAt(after, *client + SlotAt(0), shark)) << "slot 0 does not show the Shark";
    for (int s = 1; s < 8; ++s)
        EXPECT_TRUE(ShowsAt(after, *client + SlotAt(s), vx::Thumbnail(gameSheet(), s)))
            << "slot " << s;
    EXPECT_TRUE(LooksEnabled(after, kSaveButton.translated(*client)));
    EXPECT_TRUE(LooksEnabled(after, kCancelButton.translated(*client)));
}

// A right click on a collection ship plays its rotation in the cell; a second one stops it
// and the cell shows the first frame again.
TEST_F(EndToEnd, RightClickPlaysTheShipsRotationUntilClickedAgain) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QImage sheet = setSheet(setNames()[1]);
    constexpr int kShip = 3, kCell = 8 + kShip;
    const QPoint cell = *client + CellAt(kCell);
    ASSERT_TRUE(ShowsAt(before, cell, vx::Thumbnail(sheet, kShip)));

    click(cell + QPoint(18, 18), 3);
    // After about half a second the cell shows a later frame of the ship; a few looks, since
    // a screenshot may fall on any moment of a turn.
    int shown = -1;
    for (int look = 0; look < 10 && shown < 1; ++look) {
        QThread::msleep(look == 0 ? 500 : 150);
        const QImage now = grabOnce();
        for (int frame = 1; frame < 40 && shown < 1; ++frame)
            if (ShowsAt(now, cell, sheet.copy(vx::FrameRect(kShip, frame)))) shown = frame;
    }
    EXPECT_GE(shown, 1) << "the cell does not show a later frame of the ship";

    click(cell + QPoint(18, 18), 3);
    const QImage stopped = screenshot();
    EXPECT_TRUE(ShowsAt(stopped, cell, vx::Thumbnail(sheet, kShip)))
        << "the cell does not show the first frame";
}

}  // namespace
}  // namespace vx::e2e
