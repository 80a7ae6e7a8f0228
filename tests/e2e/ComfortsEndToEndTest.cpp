// The real program under Xvfb: the wheel over a ship, the paging keys, Enter in "Confirm
// Remove", which keeps the set, and finding a set by typing its name.
#include "EndToEnd.h"

namespace vx::e2e {
namespace {

// Whether grid row `row` shows frame 0 of every ship of `sheet`.
bool RowShows(const QImage& screen, QPoint client, int row, const QImage& sheet) {
    for (int k = 0; k < 8; ++k)
        if (!ShowsAt(screen, client + CellAt(8 * row + k), vx::Thumbnail(sheet, k))) return false;
    return true;
}

using Comforts = EndToEnd;

TEST_F(Comforts, TheWheelOverAShipPagesOneSetAndPageDownEight) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QStringList sets = setNames();
    ASSERT_EQ(sets.size(), 12);
    ASSERT_TRUE(RowShows(before, *client, 0, setSheet(sets[0])));

    // One notch of the wheel towards the player (button 5) over a collection ship.
    click(*client + CellAt(10) + QPoint(18, 18), 5);
    const QImage turned = screenshot();
    EXPECT_TRUE(RowShows(turned, *client, 0, setSheet(sets[1])));
    EXPECT_TRUE(RowShows(turned, *client, 7, setSheet(sets[8])));

    // Page Down: eight sets on, as far as the last page (sets 4 to 11).
    focusMain();
    key("Next");
    const QImage paged = screenshot();
    EXPECT_TRUE(RowShows(paged, *client, 0, setSheet(sets[4])));
    EXPECT_TRUE(RowShows(paged, *client, 7, setSheet(sets[11])));
    key("Home");
    EXPECT_TRUE(RowShows(screenshot(), *client, 0, setSheet(sets[0])));
}

TEST_F(Comforts, EnterInConfirmRemoveKeepsTheSet) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QString first = setNames()[0];

    click(*client + QPoint(488 + 16, 56 + 8));  // row 0's trash button
    QByteArray ids;
    ASSERT_TRUE(
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), QStringLiteral("^Confirm Remove$")},
            &ids))
        << "no Confirm Remove box";
    const QString box = QString::fromLatin1(ids).split(u'\n').first().trimmed();
    ASSERT_TRUE(run(QStringLiteral("xdotool"),
                    {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box}));
    key("Return");

    // The box is gone, no notice of a removal follows, and the set is still there.
    QThread::msleep(500);
    EXPECT_FALSE(run(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QStringLiteral("^(Confirm Remove|Vantorix)$")}))
        << "a message box is still open";
    EXPECT_TRUE(QFileInfo(program + QStringLiteral("/Shipsets/") + first).isDir());
    EXPECT_TRUE(RowShows(screenshot(), *client, 0, setSheet(first)));
}

// Three letters of the last set's name typed in the collection bring it to the first row
// and nothing beside it; Escape shows the whole collection again, that set still in view.
TEST_F(Comforts, TypingThreeLettersOfANameFindsItsRowOnTheFirstPage) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QStringList sets = setNames();
    ASSERT_EQ(sets.size(), 12);
    const QString last = sets[11];
    ASSERT_FALSE(RowShows(before, *client, 7, setSheet(last))) << "the set is on the first page";

    // A click on the collection between two rows gives it the keyboard.
    focusMain();
    click(*client + QPoint(152 + 100, 16 + 62));
    for (const QChar letter : last.left(3).toLower()) key(QString(letter).toLatin1().constData());
    const QImage found = screenshot();
    found.save(dir.filePath(QStringLiteral("found.png")));
    EXPECT_TRUE(RowShows(found, *client, 0, setSheet(last)));
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(ShowsAt(found, *client + CellAt(8 + k), vx::BlackImage(36, 36)))
            << "row 1 is not empty";

    key("Escape");
    const QImage all = screenshot();
    EXPECT_TRUE(RowShows(all, *client, 7, setSheet(last)));
    EXPECT_TRUE(RowShows(all, *client, 0, setSheet(sets[4])));
}

}  // namespace
}  // namespace vx::e2e
