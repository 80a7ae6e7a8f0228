// The keyboard, the wheel, held buttons, tool tips, the focus mark, Escape and Enter, default
// buttons, the Edit menu's keys and the whole scale factor, on the views.
#include "Fixtures.h"
#include "RunModal.h"
#include "app/frmChooseDir.h"
#include "base/AuxWindows.h"
#include "base/FileSystem.h"
#include "base/ShipTables.h"
#include "ui/MainView.h"
#include "ui/QtShell.h"
#include "ui/ScaleFactor.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QDrag>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

namespace vx::test {
namespace {

// A started program over the given sets (seed 20 + i) and its main view, shown and active.
struct ShownProgram {
    explicit ShownProgram(const QStringList& sets, bool withGame = false) {
        for (int i = 0; i < sets.size(); ++i) folder.addSet(sets[i], 20 + i);
        if (withGame)
            folder.writeIni(QFile::encodeName(folder.addGame(7)) + QByteArrayLiteral("\r\n"));
        program = std::make_unique<Program>(folder);
        started = program->start();
        view = std::make_unique<MainView>(program->main);
        view->show();
        view->activateWindow();
        exposed = QTest::qWaitForWindowActive(view.get());
    }
    template <class W>
    W* widget(const QString& name) const {
        W* found = view->findChild<W*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    ProgramFolder folder;
    std::unique_ptr<Program> program;
    std::unique_ptr<MainView> view;
    bool started = false, exposed = false;
};

QStringList Numbered(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("Set%1").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

void Wheel(QWidget* widget, int angle) {
    const QPointF at(10, 10);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

TEST(MainViewPaging, WheelKeysAndAHeldButtonPageTheCollection) {
    ShownProgram p(Numbered(20));
    ASSERT_TRUE(p.started && p.exposed);
    const frmMain& f = p.program->main;
    // The frame takes the wheel for all its cells and labels (the window system hands a wheel
    // that a child does not use on to its parent; the end-to-end check turns it over a ship).
    auto* frame = p.widget<QWidget>(QStringLiteral("fraCollection"));
    auto rowName = [&](int j) {
        return p.widget<TextLabel>(QStringLiteral("lblCollName(%1)").arg(j))->text();
    };

    Wheel(frame, -120);  // one notch towards the player
    EXPECT_EQ(f.PageOffset, 1);
    Wheel(frame, -60);  // half notches of a fine wheel
    EXPECT_EQ(f.PageOffset, 1);
    Wheel(frame, -60);
    EXPECT_EQ(f.PageOffset, 2);
    Wheel(frame, 360);  // three notches away: stops at the first set
    EXPECT_EQ(f.PageOffset, 0);
    EXPECT_EQ(rowName(0), QStringLiteral("Set00"));

    QTest::keyClick(p.view.get(), Qt::Key_PageDown);
    EXPECT_EQ(f.PageOffset, 8);
    QTest::keyClick(p.view.get(), Qt::Key_End);
    EXPECT_EQ(f.PageOffset, 12);
    EXPECT_EQ(rowName(7), QStringLiteral("Set19"));
    EXPECT_FALSE(p.widget<PictureButton>(QStringLiteral("cmdCollDown"))->isEnabled());
    QTest::keyClick(p.view.get(), Qt::Key_PageUp);
    EXPECT_EQ(f.PageOffset, 4);
    QTest::keyClick(p.view.get(), Qt::Key_Home);
    EXPECT_EQ(f.PageOffset, 0);
    EXPECT_FALSE(p.widget<PictureButton>(QStringLiteral("cmdCollUp"))->isEnabled());

    // Held down, the arrow button pages on until released.
    auto* down = p.widget<PictureButton>(QStringLiteral("cmdCollDown"));
    QTest::mousePress(down, Qt::LeftButton);
    QTest::qWait(down->autoRepeatDelay() + 4 * down->autoRepeatInterval());
    QTest::mouseRelease(down, Qt::LeftButton);
    EXPECT_GE(f.PageOffset, 3);
    const int released = f.PageOffset;
    QTest::qWait(3 * down->autoRepeatInterval());
    EXPECT_EQ(f.PageOffset, released);
    EXPECT_TRUE(p.program->shell.messages.empty());
}

TEST(MainViewToolTips, TellTheGameFolderTheSlotsSourcesAndCutNames) {
    const QString longName = QStringLiteral("A Very Long Ship Set Name Indeed");
    ShownProgram p({QStringLiteral("Alpha"), longName}, true);
    ASSERT_TRUE(p.started && p.exposed);
    frmMain& f = p.program->main;
    EXPECT_EQ(p.widget<QWidget>(QStringLiteral("Frame1"))->toolTip(),
              QStringLiteral("Game folder: ") + DisplayPath(f.app.ContinuumDir));
    EXPECT_EQ(p.widget<QWidget>(QStringLiteral("picThumbCurrent(1)"))->toolTip(),
              QStringLiteral("The game's own Javelin, in its own colours"));

    // A whole set loaded by its row button: every slot names its new source.
    QTest::mouseClick(p.widget<PictureButton>(QStringLiteral("cmdAll(0)")), Qt::LeftButton);
    EXPECT_EQ(p.widget<QWidget>(QStringLiteral("picThumbCurrent(6)"))->toolTip(),
              longName + QStringLiteral("'s Lancaster, in its own colours"));
    EXPECT_EQ(p.widget<QWidget>(QStringLiteral("lblSName(6)"))->toolTip(),
              longName + QStringLiteral("'s Lancaster, in its own colours"));

    // Only a name the label cuts off has its whole name as a tool tip.
    EXPECT_EQ(p.widget<QWidget>(QStringLiteral("lblCollName(1)"))->toolTip(), QString());
    EXPECT_EQ(p.widget<QWidget>(QStringLiteral("lblCollName(0)"))->toolTip(), longName);
    EXPECT_EQ(p.widget<TextLabel>(QStringLiteral("lblCollName(0)"))->text(), longName)
        << "the label itself shows no new text";
}

TEST(MainViewFocus, TheFocusedButtonShowsADottedMark) {
    ShownProgram p({QStringLiteral("Alpha")});
    ASSERT_TRUE(p.started && p.exposed);
    auto* button = p.widget<PictureButton>(QStringLiteral("cmdAll(0)"));
    // Black pixels on the line three pixels inside the face's top edge.
    auto markPixels = [&] {
        const QImage shot = button->grab().toImage();
        int black = 0;
        for (int x = 3; x < shot.width() - 3; ++x)
            if ((shot.pixel(x, 3) & 0xFFFFFF) == 0) ++black;
        return black;
    };
    p.widget<PictureButton>(QStringLiteral("cmdRemove(0)"))->setFocus();
    EXPECT_EQ(markPixels(), 0);
    button->setFocus();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_GT(markPixels(), 3);
    EXPECT_LT(markPixels(), button->width() - 6) << "dotted, not a solid line";
}

// White pixels on the ring two pixels outside `box`, in its frame's picture: the focus frame.
int FocusDots(QWidget* box) {
    const QImage shot = box->parentWidget()->grab().toImage();
    const QRect ring = box->geometry().adjusted(-2, -2, 1, 1);
    int white = 0;
    for (int x = ring.left(); x <= ring.right(); ++x)
        for (const int y : {ring.top(), ring.bottom()})
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) ++white;
    for (int y = ring.top() + 1; y < ring.bottom(); ++y)
        for (const int x : {ring.left(), ring.right()})
            if ((shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) ++white;
    return white;
}

// Records the keys that reach a widget (those its children did not take), but for the
// modifier keys themselves.
struct KeysReaching : QObject {
    explicit KeysReaching(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key < Qt::Key_Shift || key > Qt::Key_AltGr) keys << key;
        return false;
    }
    QList<int> keys;
};

// Tab comes to the slots and to the collection once each, in reading order; a click gives a
// cell the focus and Tab brings it back there.
TEST(MainViewKeys, TabReachesTheSlotsAndTheCollectionInReadingOrder) {
    ShownProgram p(Numbered(10), true);
    ASSERT_TRUE(p.started && p.exposed);
    const frmMain& f = p.program->main;
    QTest::mouseClick(p.widget<PixelBox>(QStringLiteral("picThumbCurrent(0)")), Qt::LeftButton);
    EXPECT_EQ(f.focusedSlot, 0);

    // Save and Cancel are disabled (nothing is mixed), so Tab passes them by.
    QStringList expected = {QStringLiteral("picThumbCurrent(0)"), QStringLiteral("cmdSaveAs"),
                            QStringLiteral("txtFind"), QStringLiteral("picShipColl(0)")};
    for (int j = 0; j < 8; ++j)
        expected << QStringLiteral("cmdAll(%1)").arg(j) << QStringLiteral("cmdRemove(%1)").arg(j);
    expected << QStringLiteral("cmdCollDown") << QStringLiteral("cmdExit")
             << QStringLiteral("picThumbCurrent(0)");
    QStringList visited = {QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, expected);

    // A click on a ship gives it the focus (whichever button); Tab away and back finds it.
    p.view->setDragRunner([](QDrag&) {});
    QTest::mouseClick(p.widget<PixelBox>(QStringLiteral("picShipColl(21)")), Qt::LeftButton);
    EXPECT_EQ(f.focusedCell, 21);
    EXPECT_EQ(f.focusedSlot, -1);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("picShipColl(21)"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("cmdAll(0)"));
    EXPECT_EQ(f.focusedCell, -1) << "a button has it";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("picShipColl(21)"));
    EXPECT_EQ(f.focusedCell, 21);
    EXPECT_FALSE(f.MixPending()) << "the click's drag went nowhere";
}

// On a focused ship the arrows move a visible focus frame (paging past the bottom row), a
// digit puts the ship on that slot, Enter loads the row's set and Space plays the rotation;
// on a focused slot the menu key and Shift+F10 open the hue dialog. Other keys go on.
TEST(MainViewKeys, KeysOnAFocusedShipOrSlotMixAsTheMouseDoes) {
    ShownProgram p(Numbered(10), true);
    ASSERT_TRUE(p.started && p.exposed);
    frmMain& f = p.program->main;
    auto widget = [&](const QString& name) { return p.widget<PixelBox>(name); };
    auto cell = [&](int c) { return widget(QStringLiteral("picShipColl(%1)").arg(c)); };
    auto slot = [&](int s) { return widget(QStringLiteral("picThumbCurrent(%1)").arg(s)); };
    auto type = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };

    cell(50)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.focusedCell, 50);
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Down})
        type(key);  // onto row 7, then one set on
    EXPECT_EQ(QApplication::focusWidget(), cell(59));
    EXPECT_EQ(f.focusedCell, 59);
    EXPECT_EQ(f.PageOffset, 1);
    EXPECT_EQ(p.widget<TextLabel>(QStringLiteral("lblShipDesc"))->text(),
              QStringLiteral("Set08's Leviathan"));
    // The frame lies round the box, outside its picture.
    EXPECT_GT(FocusDots(cell(59)), 30);
    EXPECT_EQ(FocusDots(cell(58)), 0);
    EXPECT_TRUE(ShowsFrame(cell(59)->grab().toImage(), 28, 3, 0));

    type(Qt::Key_4);
    EXPECT_TRUE(ShowsFrame(slot(3)->grab().toImage(), 28, 3, 0));
    EXPECT_EQ(f.app.SlotAssignment[3], (SlotRecord{8, 3, 0, 0, 0}));
    EXPECT_TRUE(p.widget<PictureButton>(QStringLiteral("cmdSave"))->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), cell(59)) << "the focus stays on the ship";

    type(Qt::Key_Space);
    EXPECT_TRUE(p.view->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
    type(Qt::Key_Space);
    EXPECT_FALSE(p.view->findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());

    // Enter over the pending mix asks first, as the row's button does.
    p.program->shell.answers = {Answer::Discard};
    type(Qt::Key_Up);
    type(Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(p.program->shell.messages.size(), 1u);
    EXPECT_EQ(p.program->shell.messages[0].buttons, MsgButtons::SaveDiscardCancel);
    for (int s = 0; s < 8; ++s) EXPECT_TRUE(ShowsFrame(slot(s)->grab().toImage(), 27, s, 0));

    // Keys that are not the collection's go on to its frame; a digit with Ctrl is not one. A
    // printable one starts finding there, and the find box takes the focus.
    KeysReaching frame(p.widget<QWidget>(QStringLiteral("fraCollection")));
    type(Qt::Key_2, Qt::ControlModifier);
    type(Qt::Key_9);
    EXPECT_EQ(frame.keys, (QList<int>{Qt::Key_2, Qt::Key_9}));
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("txtFind"));
    EXPECT_EQ(f.app.SlotAssignment[1], (SlotRecord{7, 1, 0, 0, 0}));
    type(Qt::Key_Escape);  // the whole collection again

    // A focused slot: Up moves along the slots; the menu key (which the window system sends as
    // a context-menu request) and Shift+F10 open the hue and saturation dialog.
    QTest::mouseClick(slot(5), Qt::LeftButton);
    EXPECT_EQ(f.focusedSlot, 5);
    EXPECT_EQ(FocusDots(cell(51)), 0) << "the cell's frame went with the focus";
    type(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), slot(4));
    EXPECT_GT(FocusDots(slot(4)), 30);
    p.program->shell.windowLog.clear();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(18, 18),
                              slot(4)->mapToGlobal(QPoint(18, 18)));
    QApplication::sendEvent(slot(4), &menuKey);
    type(Qt::Key_Menu);  // the key itself, after its request: nothing more
    type(Qt::Key_F10, Qt::ShiftModifier);
    type(Qt::Key_F10);
    EXPECT_EQ(p.program->shell.windowLog,
              (QStringList{QStringLiteral("modal frmHueSat"), QStringLiteral("modal frmHueSat")}));
    EXPECT_EQ(f.focusedSlot, 4);
}

// Enter, on the main keys or the keypad, presses the focused button as Space does: once however
// long it is held, and not with Ctrl. Without it, Tab could reach Save but not press it.
TEST(MainViewKeys, EnterPressesTheFocusedButton) {
    ShownProgram p(Numbered(3), true);
    ASSERT_TRUE(p.started && p.exposed);
    const frmMain& f = p.program->main;
    TestShell& shell = p.program->shell;
    auto press = [&](const char* name, Qt::Key key, Qt::KeyboardModifiers modifiers = {},
                     bool held = false) {
        auto* button = p.widget<PictureButton>(QString::fromLatin1(name));
        button->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(QApplication::focusWidget(), button) << name;
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), held);
        QApplication::sendEvent(button, &event);
    };
    auto titles = [&] {
        QStringList seen;
        for (const ShownMessage& message : shell.messages) seen << message.title;
        return seen;
    };

    press("cmdAll(1)", Qt::Key_Return);
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE(ShowsFrame(
            p.widget<PixelBox>(QStringLiteral("picThumbCurrent(%1)").arg(s))->grab().toImage(), 21,
            s, 0))
            << "slot " << s;

    shell.answers = {Answer::No, Answer::No};
    press("cmdSave", Qt::Key_Enter, Qt::KeypadModifier);
    press("cmdRemove(0)", Qt::Key_Return);
    press("cmdSaveAs", Qt::Key_Return, {}, true);  // held: pressed once already
    press("cmdSaveAs", Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(titles(),
              (QStringList{QStringLiteral("Save Warning"), QStringLiteral("Confirm Remove")}));
    EXPECT_TRUE(f.MixPending());
    EXPECT_EQ(f.CollectionNames.size(), 3);

    press("cmdCancel", Qt::Key_Return);
    EXPECT_FALSE(f.MixPending());
}

// Alt with an item's letter gives the menu bar the focus while the player picks from the menu;
// the items still act on the ship or slot the player was on, which gets the focus back after.
TEST(MainViewKeys, MenusOpenedByTheKeysActOnTheFocusedShipOrSlot) {
    ShownProgram p(Numbered(3), true);
    ASSERT_TRUE(p.started && p.exposed);
    const frmMain& f = p.program->main;
    auto* slot = p.widget<PixelBox>(QStringLiteral("picThumbCurrent(2)"));
    auto* cell = p.widget<PixelBox>(QStringLiteral("picShipColl(9)"));
    auto* revert = p.widget<QAction>(QStringLiteral("mnuRevertSlot"));
    QMenuBar* bar = p.view->menuBar();
    // Opens a menu as the player does, and closes it again with Escape twice: the menu, then
    // the menu bar's keyboard mode.
    auto withMenu = [&](Qt::Key letter, QWidget* focused, const std::function<void()>& inside) {
        QTest::keyClick(focused, letter, Qt::AltModifier);
        ASSERT_EQ(QApplication::focusWidget(), bar);
        p.view->refresh();  // as after a tick of the rotation preview
        EXPECT_EQ(QApplication::focusWidget(), bar) << "the view leaves the menu bar the focus";
        inside();
        while (QApplication::activePopupWidget())
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        if (QApplication::focusWidget() == bar) QTest::keyClick(bar, Qt::Key_Escape);
        EXPECT_EQ(QApplication::focusWidget(), focused);
    };

    QTest::mouseClick(p.widget<PictureButton>(QStringLiteral("cmdAll(1)")), Qt::LeftButton);
    slot->setFocus(Qt::TabFocusReason);
    withMenu(Qt::Key_E, slot, [&] {
        EXPECT_EQ(f.focusedSlot, 2);
        EXPECT_TRUE(revert->isEnabled());
    });
    revert->trigger();
    EXPECT_TRUE(ShowsFrame(slot->grab().toImage(), 7, 2, 0)) << "the game's own ship again";
    EXPECT_EQ(f.focusedSlot, 2);

    p.program->shell.savedAs = {};
    cell->setFocus(Qt::TabFocusReason);
    withMenu(Qt::Key_F, cell, [&] { EXPECT_EQ(f.focusedCell, 9); });
    p.widget<QAction>(QStringLiteral("mnuExportSet"))->trigger();
    EXPECT_EQ(p.program->shell.suggestedNames, QStringList{QStringLiteral("Set01.zip")})
        << "the focused ship's set, not the list";
    EXPECT_FALSE(p.program->shell.windowLog.contains(QStringLiteral("modal frmChooseSet")));
}

// The chooser on its own, shown through the Qt shell, as the menu shows it.
struct ChooserKeys : ::testing::Test {
    ProgramFolder folder;
    QtShell shell;
    AppState app{shell, folder.path};
    frmChooseDir chooser{app};
    QString saved = QDir::currentPath();

    void SetUp() override {
        app.fileSystem = std::make_unique<FileSystem>();
        app.RollNames = kRollNames;
        QDir::setCurrent(folder.path);
    }
    void TearDown() override { QDir::setCurrent(saved); }

    void open(const std::function<void(QDialog&)>& user) {
        if (!chooser.loaded) chooser.Form_Load();
        chooser.visible = true;
        if (!RunModal(shell, chooser, user)) ADD_FAILURE() << "the chooser did not close";
    }
};

TEST_F(ChooserKeys, EnterEntersAFolderAndEscapeClosesLikeTheCloseBox) {
    const QString deep = folder.path + QStringLiteral(
                                           "/a folder with a rather long name/and another one "
                                           "below it/and a third");
    ASSERT_TRUE(QDir().mkpath(deep));
    app.ContinuumDir = QStringLiteral("/somewhere/else");
    open([&](QDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("Dir1"));
        auto* label = dialog.findChild<TextLabel*>(QStringLiteral("lblSelectDir"));
        ASSERT_TRUE(list && label);
        list->setFocus();
        for (const char* entry :
             {"a folder with a rather long name", "and another one below it", "and a third"}) {
            const auto found = list->findItems(QString::fromLatin1(entry), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << entry;
            list->setCurrentItem(found.front());
            QTest::keyClick(list, Qt::Key_Return);
        }
        EXPECT_EQ(chooser.Dir1.path, deep);
        // The folder is shown with its middle left out, whole in the tool tip.
        EXPECT_EQ(label->toolTip(), deep);
        EXPECT_NE(label->text(), deep);
        EXPECT_TRUE(label->text().contains(QChar(0x2026))) << label->text().toStdString();
        EXPECT_TRUE(label->text().endsWith(QStringLiteral("third")));
        EXPECT_TRUE(deep.startsWith(label->text().section(QChar(0x2026), 0, 0)));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_FALSE(chooser.loaded) << "Escape unloads the dialog as its close box does";
    EXPECT_EQ(shell.viewOf(chooser), nullptr);
    EXPECT_EQ(app.ContinuumDir, QStringLiteral("/somewhere/else"));
}

TEST(AuxViewKeys, EscapeClosesAboutAndUsage) {
    ProgramFolder folder;
    QtShell shell;
    AppState app(shell, folder.path);
    frmAbout about(app);
    frmUsage usage(app);
    about.Form_Load();
    usage.Form_Load();
    for (Window* window : {static_cast<Window*>(&about), static_cast<Window*>(&usage)}) {
        SCOPED_TRACE(window->name.toStdString());
        window->visible = true;
        const bool closedByEscape = RunModal(
            shell, *window, [](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
        EXPECT_TRUE(closedByEscape);
        EXPECT_FALSE(window->visible);
    }
}

// Enter presses the default button the core asks for.
TEST(QtShellDefaults, EnterAnswersWithTheDefaultButton) {
    QtShell shell;
    struct Case {
        DefaultButton asked;
        Answer enter;
    };
    for (const Case c :
         {Case{DefaultButton::First, Answer::Yes}, Case{DefaultButton::Second, Answer::No}}) {
        QTimer::singleShot(0, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(shell.msgBox(QStringLiteral("Remove?"), QStringLiteral("Confirm Remove"),
                               MsgButtons::YesNo, c.asked),
                  c.enter);
    }
}

TEST(WholeScale, RoundsTheDesktopsFactorUpOnlyWhereTheWindowFits) {
    const QSize window(694, 462);
    struct Case {
        qreal desktop;
        QSize available;
        int whole;
    };
    const Case cases[] = {
        {1.0, {1024, 768}, 1},   {1.25, {3840, 2160}, 1}, {1.5, {2048, 1536}, 2},
        {1.5, {1920, 1080}, 2},  {1.5, {1280, 800}, 1},   {1.5, {1400, 900}, 1},
        {1.75, {2560, 1440}, 2}, {2.0, {1024, 768}, 2},   {2.5, {3840, 2160}, 3},
        {2.5, {1920, 1200}, 2},  {0.75, {800, 600}, 1},   {3.0, {1024, 768}, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WholeScaleFactor(c.desktop, c.available, window), c.whole)
            << c.desktop << " on " << c.available.width() << "x" << c.available.height();
}

// The Edit menu, between File and Help, names the step Undo and Redo would take; Ctrl+Z undoes
// it, Ctrl+Shift+Z and Ctrl+Y redo it, and Delete reverts the slot that has the focus.
TEST(MainViewEdit, TheEditMenuAndItsKeysUndoRedoAndRevert) {
    ShownProgram p({QStringLiteral("Alpha"), QStringLiteral("Bravo")}, true);
    ASSERT_TRUE(p.started && p.exposed);
    frmMain& f = p.program->main;
    QStringList bar;
    for (const QAction* menu : p.view->menuBar()->actions()) bar << menu->text();
    const qsizetype edit = bar.indexOf(QStringLiteral("&Edit"));
    ASSERT_GE(edit, 1) << bar.join(u' ').toStdString();
    EXPECT_EQ(bar[edit - 1], QStringLiteral("&File"));
    EXPECT_LT(edit, bar.indexOf(QStringLiteral("&Help")));
    QStringList items;
    for (const QAction* item : p.widget<QMenu>(QStringLiteral("mnuEdit"))->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->text()) + u'|' +
                     item->shortcuts().value(0).toString() + u'|' +
                     item->shortcuts().value(1).toString();
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Undo|Ctrl+Z|"),
                                  QStringLiteral("&Redo|Ctrl+Shift+Z|Ctrl+Y"),
                                  QStringLiteral("-||"), QStringLiteral("Revert &Slot|Del|")}));

    auto* undo = p.widget<QAction>(QStringLiteral("mnuUndo"));
    auto* redo = p.widget<QAction>(QStringLiteral("mnuRedo"));
    auto* revert = p.widget<QAction>(QStringLiteral("mnuRevertSlot"));
    auto menuIs = [&](const char* undoText, const char* redoText) {
        EXPECT_EQ(undo->text(), QString::fromUtf8(undoText));
        EXPECT_EQ(undo->isEnabled(), undo->text() != QStringLiteral("&Undo"));
        EXPECT_EQ(redo->text(), QString::fromUtf8(redoText));
        EXPECT_EQ(redo->isEnabled(), redo->text() != QStringLiteral("&Redo"));
    };
    // Whether the slots show Bravo's eight ships or the game's (seeds 21 and 7).
    auto slotsShow = [&](int seed) {
        for (int s = 0; s < 8; ++s) {
            const QImage shown = p.widget<PixelBox>(QStringLiteral("picThumbCurrent(%1)").arg(s))
                                     ->grab()
                                     .toImage()
                                     .convertToFormat(QImage::Format_RGB32);
            if (!ShowsFrame(shown, seed, s, 0)) return false;
        }
        return true;
    };
    menuIs("&Undo", "&Redo");
    EXPECT_FALSE(revert->isEnabled());

    QTest::mouseClick(p.widget<PictureButton>(QStringLiteral("cmdAll(1)")), Qt::LeftButton);
    ASSERT_TRUE(slotsShow(21));
    menuIs("&Undo Load Bravo", "&Redo");
    struct Key {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        int seed;  // what the slots show then
        const char *undoText, *redoText;
    };
    const Key keys[] = {
        {"Ctrl+Z", Qt::ControlModifier, Qt::Key_Z, 7, "&Undo", "&Redo Load Bravo"},
        {"Ctrl+Z with nothing to undo", Qt::ControlModifier, Qt::Key_Z, 7, "&Undo",
         "&Redo Load Bravo"},
        {"Ctrl+Shift+Z", Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, 21, "&Undo Load Bravo",
         "&Redo"},
        {"Ctrl+Z again", Qt::ControlModifier, Qt::Key_Z, 7, "&Undo", "&Redo Load Bravo"},
        {"Ctrl+Y", Qt::ControlModifier, Qt::Key_Y, 21, "&Undo Load Bravo", "&Redo"},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        QTest::keyClick(p.view.get(), k.key, k.modifiers);
        EXPECT_TRUE(slotsShow(k.seed));
        menuIs(k.undoText, k.redoText);
    }

    // Delete reverts the focused slot while it holds a change, and only then.
    f.focusedSlot = 3;
    p.view->refresh();
    EXPECT_TRUE(revert->isEnabled());
    QTest::keyClick(p.view.get(), Qt::Key_Delete);
    EXPECT_EQ(f.app.SlotAssignment[3], SlotRecord{});
    EXPECT_FALSE(f.lblSName[3].bold);
    EXPECT_FALSE(revert->isEnabled());
    menuIs("&Undo Revert Leviathan", "&Redo");
    QTest::keyClick(p.view.get(), Qt::Key_Delete);
    menuIs("&Undo Revert Leviathan", "&Redo");
    f.focusedSlot = 2;
    QTest::keyClick(p.view.get(), Qt::Key_Delete);  // the view learnt the focus just now
    EXPECT_EQ(f.app.SlotAssignment[2], SlotRecord{});
    menuIs("&Undo Revert Spider", "&Redo");

    undo->trigger();
    undo->trigger();
    EXPECT_TRUE(slotsShow(21));
    menuIs("&Undo Load Bravo", "&Redo Revert Leviathan");
}

}  // namespace
}  // namespace vx::test
