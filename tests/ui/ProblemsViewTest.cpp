#include "base/ProblemsWindow.h"
#include "ui/QtShell.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// The problems window of 200 sets over the main window: a list that scrolls down to its last
// set and sideways for a long name, the intro line, Ctrl+C copying every line, and Close
// (or Escape) taking the window away while the main window stays usable all along.
TEST(ProblemsView, ListScrollsCopiesAndCloses) {
    QtShell shell;
    QWidget main;
    main.resize(678, 398);
    main.show();
    shell.setMainWindow(&main);

    QStringList lines;
    for (int i = 0; i < 199; ++i)
        lines << QStringLiteral("Set%1: ships picture 360 x 1000, needs 360 x 1152").arg(i);
    lines << QString(300, u'W') + QStringLiteral(": no ships picture (ships.bm2 or ships.bmp)");
    frmProblems window(shell);
    window.Tell(lines);

    auto* view = qobject_cast<QDialog*>(shell.viewOf(window));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->isModal());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Ship Set Problems"));
    EXPECT_EQ(view->parentWidget(), &main);
    EXPECT_LE(view->frameGeometry().width(), view->screen()->availableGeometry().width());
    auto* intro = view->findChild<QLabel*>(QStringLiteral("lblIntro"));
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->text().startsWith(QStringLiteral("200 ship sets have problems.")));

    auto* list = view->findChild<QListWidget*>(QStringLiteral("lstProblems"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 200);
    EXPECT_EQ(list->item(0)->text(), lines.front());
    QScrollBar* down = list->verticalScrollBar();
    ASSERT_GT(down->maximum(), 0);  // the list does not fit: it scrolls
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualItemRect(list->item(0))));
    EXPECT_FALSE(list->viewport()->rect().intersects(list->visualItemRect(list->item(199))));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(down->value(), down->maximum());
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualItemRect(list->item(199))));
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);  // the long name scrolls sideways

    // Ctrl+C in the list copies the whole list, not only the current line.
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines.join(u'\n'));

    auto* close = view->findChild<QPushButton*>(QStringLiteral("cmdClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), QStringLiteral("Close"));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(shell.viewOf(window), nullptr);
    EXPECT_TRUE(main.isVisible());

    // Told again, it opens anew with the new lines; Escape closes it as Close does.
    window.Tell({QStringLiteral("Other: no ships picture (ships.bm2 or ships.bmp)")});
    auto* again = qobject_cast<QDialog*>(shell.viewOf(window));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->findChild<QListWidget*>(QStringLiteral("lstProblems"))->count(), 1);
    QTest::keyClick(again, Qt::Key_Escape);
    EXPECT_FALSE(window.visible);
    EXPECT_EQ(shell.viewOf(window), nullptr);
}

}  // namespace
}  // namespace vx::test
