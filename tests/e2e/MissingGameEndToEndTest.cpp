// The real program started with a game folder that has been moved away: the message, then the
// main window with black slots and the collection, and the Continuum Dir chooser over it;
// closing the chooser tells the folder again and leaves the program running.
#include "EndToEnd.h"

namespace vx::e2e {
namespace {

class MissingGameEndToEnd : public EndToEnd {
protected:
    QString atStart;

    void changeWorld() override {
        ASSERT_TRUE(QDir().rename(game, game + QStringLiteral("-moved")));
    }

    void awaitMainWindow() override {
        atStart = answerMessage();
        EndToEnd::awaitMainWindow();
    }

    // The id of the visible window whose title is `title`, once there is one.
    QString awaitWindow(const QString& title) {
        QByteArray id;
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--limit"), QStringLiteral("1"), QStringLiteral("--name"),
             u'^' + title + u'$'},
            &id);
        return QString::fromLatin1(id.trimmed());
    }
};

TEST_F(MissingGameEndToEnd, TheWindowOpensWithTheChooserOverIt) {
    EXPECT_TRUE(atStart.contains(QStringLiteral("is not there.")) &&
                atStart.contains(QStringLiteral("choose its folder again")))
        << atStart.toStdString();

    const QString chooser = awaitWindow(QStringLiteral("Continuum Directory"));
    ASSERT_FALSE(chooser.isEmpty()) << "the chooser did not open";
    const QImage screen = screenshot();
    screen.save(dir.filePath(QStringLiteral("missing-game.png")));
    // The main window is behind it: the first set's first ship in the collection, black slots.
    const QString first = setNames().first();
    const auto cell0 = Find(screen, vx::Thumbnail(setSheet(first), 0));
    ASSERT_TRUE(cell0) << "the collection is not on screen";
    const QPoint client = *cell0 - CellAt(0);
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE(ShowsAt(screen, client + SlotAt(s), vx::BlackImage(36, 36))) << "slot " << s;

    // Escape closes the chooser like its close box: the folder is told again, and the program
    // goes on.
    ASSERT_TRUE(
        run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                        chooser, QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_EQ(answerMessage(), atStart);
    QThread::msleep(300);
    EXPECT_EQ(app.state(), QProcess::Running);
}

}  // namespace
}  // namespace vx::e2e
