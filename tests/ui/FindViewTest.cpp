// The find box's keys (Ctrl+F, typing, Escape, typing from the collection) and the scroll bar
// beside the collection rows, on the main view.
#include "Fixtures.h"
#include "ui/MainView.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {
namespace {

// Twenty sets, "Set00" to "Set19", started and shown in an active main view.
struct FindView : ::testing::Test {
    void SetUp() override {
        for (int i = 0; i < 20; ++i)
            folder.addSet(QStringLiteral("Set%1").arg(i, 2, 10, QLatin1Char('0')), 20 + i);
        program = std::make_unique<Program>(folder);
        ASSERT_TRUE(program->start());
        view = std::make_unique<MainView>(program->main);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        box = view->findChild<QLineEdit*>(QStringLiteral("txtFind"));
        bar = view->findChild<QScrollBar*>(QStringLiteral("scrCollection"));
        frame = view->findChild<QWidget*>(QStringLiteral("fraCollection"));
        ASSERT_TRUE(box && bar && frame);
    }

    frmMain& core() { return program->main; }
    QString rowName(int j) const {
        return view->findChild<TextLabel*>(QStringLiteral("lblCollName(%1)").arg(j))->text();
    }
    // A click on the collection frame's background, between rows 0 and 1.
    void clickCollection() { QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(100, 62)); }

    ProgramFolder folder;
    std::unique_ptr<Program> program;
    std::unique_ptr<MainView> view;
    QLineEdit* box = nullptr;
    QScrollBar* bar = nullptr;
    QWidget* frame = nullptr;
};

TEST_F(FindView, CtrlFFocusesTheBoxTypingFindsAndEscapeShowsAllAgain) {
    EXPECT_EQ(box->placeholderText(), QStringLiteral("Find a set"));
    QTest::keyClick(view.get(), Qt::Key_PageDown);
    ASSERT_EQ(core().PageOffset, 8);

    QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), box);
    QTest::keyClicks(box, QStringLiteral("SET1"));
    EXPECT_EQ(core().txtFind.text, QStringLiteral("SET1"));
    EXPECT_EQ(static_cast<GroupFrame*>(frame)->caption(),
              QStringLiteral("Collection : 10 of 20 Shipset(s) : 80 Ships"));
    EXPECT_EQ(rowName(0), QStringLiteral("Set10"));
    EXPECT_EQ(rowName(7), QStringLiteral("Set17"));
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(bar->maximum(), 2);
    EXPECT_EQ(bar->value(), 0);

    // The paging keys page the sets found while the box has the focus.
    QTest::keyClick(box, Qt::Key_PageDown);
    EXPECT_EQ(core().PageOffset, 2);
    EXPECT_EQ(bar->value(), 2);
    EXPECT_EQ(rowName(7), QStringLiteral("Set19"));
    // The arrows, which have no lines to move over in the box, move them by one set.
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(rowName(0), QStringLiteral("Set11"));
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(rowName(0), QStringLiteral("Set12"));
    EXPECT_EQ(bar->value(), 2);
    EXPECT_EQ(QApplication::focusWidget(), box);

    // Ctrl+F again selects what is there, so that typing replaces it.
    QTest::keyClick(view.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), QStringLiteral("SET1"));
    QTest::keyClicks(box, QStringLiteral("et05"));
    EXPECT_EQ(core().txtFind.text, QStringLiteral("et05"));
    EXPECT_EQ(rowName(0), QStringLiteral("Set05"));
    EXPECT_EQ(rowName(1), QString());
    EXPECT_FALSE(bar->isEnabled());

    // Escape empties the box: all twenty, from the set that was on top.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(core().txtFind.text, QString());
    EXPECT_EQ(static_cast<GroupFrame*>(frame)->caption(),
              QStringLiteral("Collection : 20 Shipset(s) : 160 Ships"));
    EXPECT_EQ(core().PageOffset, 5);
    EXPECT_EQ(rowName(0), QStringLiteral("Set05"));
    EXPECT_EQ(bar->value(), 5);

    // Emptied by hand, the same.
    QTest::keyClicks(box, QStringLiteral("9"));
    EXPECT_EQ(rowName(0), QStringLiteral("Set09"));
    QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_EQ(core().PageOffset, 9);
    EXPECT_EQ(rowName(0), QStringLiteral("Set09"));
    EXPECT_TRUE(program->shell.messages.empty());
}

TEST_F(FindView, TypingInTheCollectionStartsAFindExceptWithTheMixingKeys) {
    clickCollection();
    ASSERT_EQ(QApplication::focusWidget(), frame);
    // Digits 1 to 8 and Space are the keyboard's mixing keys: no find, the focus stays.
    for (const Qt::Key key : {Qt::Key_1, Qt::Key_8, Qt::Key_Space}) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(box->text(), QString());
        EXPECT_EQ(QApplication::focusWidget(), frame);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text(), QStringLiteral("0"));
    EXPECT_EQ(box->cursorPosition(), 1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
    EXPECT_EQ(core().txtFind.text, QStringLiteral("07"));
    EXPECT_EQ(rowName(0), QStringLiteral("Set07"));

    // From a row's button as well: the typing goes on where the box left off.
    auto* rowButton = view->findChild<PictureButton*>(QStringLiteral("cmdAll(0)"));
    rowButton->setFocus();
    QTest::keyClick(rowButton, Qt::Key_X);
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(core().txtFind.text, QStringLiteral("07x"));
    EXPECT_EQ(rowName(0), QString());
    EXPECT_EQ(static_cast<GroupFrame*>(frame)->caption(),
              QStringLiteral("Collection : 0 of 20 Shipset(s) : 0 Ships"));
}

TEST_F(FindView, TheScrollBarMovesThePageAndFollowsIt) {
    ASSERT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(bar->maximum(), 12);
    EXPECT_EQ(bar->pageStep(), 8);
    bar->setValue(7);  // as a drag of its thumb moves it
    EXPECT_EQ(core().PageOffset, 7);
    EXPECT_EQ(rowName(0), QStringLiteral("Set07"));
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);  // a click in its track
    EXPECT_EQ(core().PageOffset, 12);
    EXPECT_EQ(rowName(7), QStringLiteral("Set19"));

    // The wheel over the scroll bar pages a set a notch, as over the rows.
    QWheelEvent wheel(QPointF(5, 50), bar->mapToGlobal(QPointF(5, 50)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
    EXPECT_EQ(core().PageOffset, 10);
    EXPECT_EQ(bar->value(), 10);

    // The buttons and keys move it.
    QTest::mouseClick(view->findChild<PictureButton*>(QStringLiteral("cmdCollUp")), Qt::LeftButton);
    EXPECT_EQ(bar->value(), 9);
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(program->shell.messages.empty());
}

}  // namespace
}  // namespace vx::test
