// Saving for real: a dragged ship goes into the game's sheet with Save, and the mix into the
// collection with Save As.
#include "EndToEnd.h"

#include <QFileInfo>

namespace vx::e2e {
namespace {

const QRect kSaveAsButton(88, 376, 57, 17);

class SaveEndToEnd : public EndToEnd {
protected:
    // Waits for the window with this exact title, gives it the keyboard and types `keys`.
    bool answer(const QString& title, const QStringList& keys, const QString& text = {}) {
        QByteArray id;
        if (!run(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"),
                  QStringLiteral("--onlyvisible"), QStringLiteral("--name"), u'^' + title + u'$'},
                 &id))
            return false;
        const QString window = QString::fromLatin1(id.split('\n').first().trimmed());
        if (!run(QStringLiteral("xdotool"),
                 {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}))
            return false;
        QThread::msleep(200);
        if (!text.isEmpty() &&
            !run(QStringLiteral("xdotool"),
                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text}))
            return false;
        return run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    }

    // Waits until `done` holds, up to ten seconds.
    template <typename Condition>
    bool waitFor(Condition done) {
        for (int i = 0; i < 100; ++i) {
            if (done()) return true;
            QThread::msleep(100);
        }
        return false;
    }

    // Whether the game's sheet comes to hold band `ship` of `sheet` in slot `slot`'s place.
    bool gameComesToHold(const QImage& sheet, int ship, int slot) {
        return waitFor([&] {
            const QImage now = gameSheet();
            return !now.isNull() && now.copy(vx::BandRect(slot)) == sheet.copy(vx::BandRect(ship));
        });
    }
};

TEST_F(SaveEndToEnd, SaveWritesTheDraggedShipIntoTheGameAndSaveAsIntoTheCollection) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QImage setSheetPicture = setSheet(setNames()[1]);
    const QImage shark = vx::Thumbnail(setSheetPicture, 7);
    drag(*client + CellAt(15) + QPoint(18, 18), *client + SlotAt(0) + QPoint(18, 18));
    ASSERT_TRUE(ShowsAt(screenshot(), *client + SlotAt(0), shark));

    // Save, then Yes (the default button) with the keyboard.
    click(*client + kSaveButton.center());
    ASSERT_TRUE(answer(QStringLiteral("Save Warning"), {QStringLiteral("Return")}));
    ASSERT_TRUE(gameComesToHold(setSheetPicture, 7, 0))
        << "the game's sheet does not hold the Shark's band in the Warbird's place";
    const QImage saved = screenshot();
    saved.save(dir.filePath(QStringLiteral("saved.png")));
    EXPECT_TRUE(ShowsAt(saved, *client + SlotAt(0), vx::Thumbnail(gameSheet(), 0)));
    EXPECT_TRUE(ShowsAt(saved, *client + SlotAt(0), shark));
    EXPECT_FALSE(LooksEnabled(saved, kSaveButton.translated(*client)));
    EXPECT_TRUE(LooksEnabled(saved, kSaveAsButton.translated(*client)));

    // Save As with a typed name: "AAA Mine" sorts first, so the collection's first row shows it.
    click(*client + kSaveAsButton.center());
    ASSERT_TRUE(answer(QStringLiteral("ShipSet Name"), {QStringLiteral("Return")},
                       QStringLiteral("AAA Mine")));
    // No box to close: the status line tells it.
    ASSERT_TRUE(waitFor([&] {
        return QFileInfo::exists(program + QStringLiteral("/Shipsets/AAA Mine/Ships.bmp"));
    }));
    QThread::msleep(500);
    EXPECT_TRUE(setNames().contains(QStringLiteral("AAA Mine")));
    const QImage newSheet = sheet(program + QStringLiteral("/Shipsets/AAA Mine/Ships.bmp"));
    ASSERT_FALSE(newSheet.isNull());
    const QImage shown = screenshot();
    shown.save(dir.filePath(QStringLiteral("saved-as.png")));
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(ShowsAt(shown, *client + CellAt(k), vx::Thumbnail(newSheet, k))) << k;
    EXPECT_TRUE(ShowsAt(shown, *client + CellAt(0), shark));
}

// The keyboard instead of a drag: a click gives a ship the focus, Right moves it (its dotted
// frame with it) to the set's Shark, key 1 puts that on the Warbird slot, and Save writes it.
TEST_F(SaveEndToEnd, KeyOneOnAFocusedShipPutsItOnTheFirstSlotAndSaveWritesIt) {
    const auto client = clientOrigin(screenshot());
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QImage setSheetPicture = setSheet(setNames()[1]);
    const QImage shark = vx::Thumbnail(setSheetPicture, 7);
    click(*client + CellAt(14) + QPoint(18, 18));
    ASSERT_TRUE(
        answer(QStringLiteral("Vantorix : Beta"), {QStringLiteral("Right"), QStringLiteral("1")}));
    const QImage mixed = screenshot();
    mixed.save(dir.filePath(QStringLiteral("keys.png")));
    ASSERT_TRUE(ShowsAt(mixed, *client + SlotAt(0), shark)) << "slot 0 does not show the Shark";
    // The focus frame's dots on the row above each ship's picture: round the Shark only.
    auto dotsAbove = [&](int cell) {
        const QPoint at = *client + CellAt(cell) - QPoint(2, 2);
        int white = 0;
        for (int x = 0; x < 40; ++x)
            if ((mixed.pixel(at.x() + x, at.y()) & 0xFFFFFF) == 0xFFFFFF) ++white;
        return white;
    };
    EXPECT_GE(dotsAbove(15), 15);
    EXPECT_EQ(dotsAbove(14), 0);
    EXPECT_TRUE(ShowsAt(mixed, *client + CellAt(15), shark)) << "the frame covers the ship";

    click(*client + kSaveButton.center());
    ASSERT_TRUE(answer(QStringLiteral("Save Warning"), {QStringLiteral("Return")}));
    EXPECT_TRUE(gameComesToHold(setSheetPicture, 7, 0))
        << "the game's sheet does not hold the Shark's band in the Warbird's place";
    // The keys go on where they were: Save is disabled now, so the focus is on the next button,
    // Save As, and Space there asks for the new set's name.
    focusMain();
    key("space");
    EXPECT_TRUE(answer(QStringLiteral("ShipSet Name"), {QStringLiteral("Escape")}))
        << "Space after the Save did not press Save As";
}

// A game sheet the program may not replace: Save tells the file and the reason, and the window
// stays with the mix as it was, Save still available.
class ReadOnlyGameEndToEnd : public SaveEndToEnd {
protected:
    void changeWorld() override {
        ASSERT_TRUE(QFile::setPermissions(game + QStringLiteral("/graphics/ships.bm2"),
                                          QFile::ReadOwner | QFile::ReadGroup));
    }
};

TEST_F(ReadOnlyGameEndToEnd, AFailedSaveIsToldAndTheWindowStaysWithTheMix) {
    const auto client = clientOrigin(screenshot());
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QByteArray gameBefore = [&] {
        QFile file(game + QStringLiteral("/graphics/ships.bm2"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QImage shark = vx::Thumbnail(setSheet(setNames()[1]), 7);
    drag(*client + CellAt(15) + QPoint(18, 18), *client + SlotAt(0) + QPoint(18, 18));
    ASSERT_TRUE(ShowsAt(screenshot(), *client + SlotAt(0), shark));

    click(*client + kSaveButton.center());
    ASSERT_TRUE(answer(QStringLiteral("Save Warning"), {QStringLiteral("Return")}));
    const QString message = answerMessage();
    EXPECT_TRUE(message.contains(QStringLiteral("Error Saving into Current. cmdSave_Click :75")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("ships.bm2: permission denied")))
        << message.toStdString();

    QThread::msleep(500);
    EXPECT_EQ(app.state(), QProcess::Running) << "the program ended";
    const QImage after = screenshot();
    after.save(dir.filePath(QStringLiteral("failed-save.png")));
    EXPECT_TRUE(run(QStringLiteral("xdotool"),
                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QStringLiteral("^Vantorix : Beta$")}))
        << "the main window is gone";
    EXPECT_TRUE(ShowsAt(after, *client + SlotAt(0), shark)) << "the mix is gone";
    EXPECT_TRUE(LooksEnabled(after, kSaveButton.translated(*client)));
    QFile file(game + QStringLiteral("/graphics/ships.bm2"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), gameBefore);
}

}  // namespace
}  // namespace vx::e2e
