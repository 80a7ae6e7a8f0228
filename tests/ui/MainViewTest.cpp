#include "Fixtures.h"
#include "RunModal.h"
#include "collection/ArrivalOrder.h"
#include "ui/MainView.h"
#include "ui/QtShell.h"
#include "ui/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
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
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") of the square at (" << at.x() << ", "
                       << at.y() << ") is not frame 0 of ship " << ship << " of sheet " << seed;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsBlackAt(const QImage& shot, QPoint at) {
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x)
            if ((shot.pixel(at.x() + x, at.y() + y) & 0xffffff) != 0)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is not black";
    return ::testing::AssertionSuccess();
}

// What a widget shows, as a picture.
QImage Shown(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the window system does with a drag released at `global`: the widget there that takes
// drops (or the nearest of its parents that does) is offered the drag's data and, when it
// wants it, receives the drop.
void ReleaseDragAt(const QDrag& drag, QPoint global) {
    QWidget* target = QApplication::widgetAt(global);
    while (target && !target->acceptDrops()) target = target->parentWidget();
    if (!target) return;
    const QPoint at = target->mapFromGlobal(global);
    QDragEnterEvent enter(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return;
    QDragMoveEvent move(at, Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return;
    QDropEvent drop(QPointF(at), Qt::CopyAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

// The frame a preview cell's core state points at: 0 to 39.
int AniFrame(const frmMain& f) {
    return f.AniY / 36 * 10 + f.AniX / 36;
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
    PixelBox* picThumbCurrent(int s) const {
        return widget<PixelBox>(QStringLiteral("picThumbCurrent(%1)").arg(s));
    }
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
        EXPECT_TRUE(ShowsThumbnailAt(shot, {16 + 16, 16 + 24 + 40 * k}, kGameSeed, k))
            << "slot " << k;

    // fraCollection lies at 152, 16; cell i at 16 + 40 (i mod 8), 24 + 40 (i div 8) inside it.
    const QStringList& sets = program->main.CollectionNames;
    ASSERT_EQ(sets.size(), 3);
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            const QPoint at(152 + 16 + 40 * column, 16 + 24 + 40 * row);
            if (row < sets.size())
                EXPECT_TRUE(ShowsThumbnailAt(shot, at, kSetSeeds.at(sets[row]), column))
                    << sets[row].toStdString();
            else
                EXPECT_TRUE(IsBlackAt(shot, at)) << "row " << row << ", column " << column;
        }
    }
}

TEST_F(MainViewTest, CaptionsNamesAndButtonStatesMirrorTheCore) {
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Vantorix : Beta"));
    EXPECT_EQ(widget<GroupFrame>(QStringLiteral("Frame1"))->caption(),
              QStringLiteral("Current Ships"));
    EXPECT_EQ(widget<GroupFrame>(QStringLiteral("fraCollection"))->caption(),
              QStringLiteral("Collection : 3 Shipset(s) : 24 Ships"));
    const QStringList names = {"Warbird", "Javelin", "Spider",    "Leviathan",
                               "Terrier", "Weasel",  "Lancaster", "Shark"};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(label(QStringLiteral("lblSName(%1)").arg(k)), names[k]);
    for (int j = 0; j < 8; ++j) {
        const bool filled = j < 3;
        EXPECT_EQ(label(QStringLiteral("lblCollName(%1)").arg(j)),
                  filled ? program->main.CollectionNames[j] : QString());
        EXPECT_EQ(button(QStringLiteral("cmdAll(%1)").arg(j))->isEnabled(), filled) << j;
        EXPECT_EQ(button(QStringLiteral("cmdRemove(%1)").arg(j))->isEnabled(), filled) << j;
        EXPECT_EQ(button(QStringLiteral("cmdRemove(%1)").arg(j))->toolTip(),
                  QStringLiteral("Remove From Collection"));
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
    EXPECT_EQ(button(QStringLiteral("cmdExit"))->picture().cacheKey(),
              program->main.cmdExit.picture.cacheKey());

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

// A bold slot name keeps the box and the font the layout gives it: at one and two device pixels
// a pixel, no ink of the eight bold names reaches the margin between the text and the right
// edge, and the names that were not made bold are drawn as before.
TEST_F(MainViewTest, BoldSlotNamesStayInsideTheirBoxes) {
    for (Label& name : program->main.lblSName) name.bold = true;
    program->main.lblSName[5].bold = false;
    view->refresh();
    for (int k = 0; k < 8; ++k) {
        auto* label = widget<TextLabel>(QStringLiteral("lblSName(%1)").arg(k));
        SCOPED_TRACE(label->text().toStdString());
        ASSERT_EQ(label->size(), QSize(65, 17));
        EXPECT_EQ(label->font().family(), BaseFont().family());
        EXPECT_EQ(label->font().pointSizeF(), BaseFont().pointSizeF());
        EXPECT_EQ(label->font().bold(), k != 5);
        if (k == 5) {
            EXPECT_EQ(label->font(), BaseFont());
        }
        // The text's advance fits the contents (the face's own measure, which the ink keeps to).
        EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()),
                  label->contentsRect().width());
        const int margin = label->contentsRect().right() + 1;  // up to the edge's column
        for (const int scale : {1, 2}) {
            QImage drawn(label->size() * scale, QImage::Format_RGB32);
            drawn.setDevicePixelRatio(scale);
            drawn.fill(Qt::red);
            label->render(&drawn);
            for (int y = 1; y < label->height() - 1; ++y) {
                for (int x = margin * scale; x < (label->width() - 1) * scale; ++x)
                    for (int dy = 0; dy < scale; ++dy)
                        ASSERT_EQ(drawn.pixel(x, y * scale + dy) & 0xffffff, 0u)
                            << "ink at (" << x << ", " << y * scale + dy << "), scale " << scale;
                // The right edge is whole.
                EXPECT_EQ(drawn.pixel(label->width() * scale - 1, y * scale) & 0xffffff, 0xffffffu);
            }
        }
    }
}

TEST_F(MainViewTest, MenuItemsOpenTheCoresWindows) {
    const struct {
        const char* action;
        const char* logged;
    } cases[] = {{"mnuAbout", "modal frmAbout"},
                 {"mnuUsage", "modal frmUsage"},
                 {"mnuContDir", "modal frmChooseDir"}};
    for (const auto& c : cases) {
        program->shell.windowLog.clear();
        QAction* action = widget<QAction>(QString::fromLatin1(c.action));
        EXPECT_TRUE(action->isEnabled()) << c.action;
        action->trigger();
        EXPECT_EQ(program->shell.windowLog, QStringList{QString::fromLatin1(c.logged)}) << c.action;
    }
}

// A left press on a collection cell drags the ship's picture; released on a slot, the slot
// shows the ship, its name turns bold, and Save and Cancel become available. Released
// anywhere else, or carrying anything else, a drag changes nothing.
TEST_F(MainViewTest, DraggingACellOntoASlotPutsTheShipThere) {
    ASSERT_EQ(program->main.CollectionNames[1], QStringLiteral("Bravo"));
    PixelBox* shark = widget<PixelBox>(QStringLiteral("picShipColl(15)"));  // row 1, column 7
    struct Seen {
        QImage picture;
        QPoint hotSpot;
        int dragCell = -1;
        QStringList formats;
    } seen;
    QPoint releaseAt;
    view->setDragRunner([&](QDrag& drag) {
        seen = {drag.pixmap().toImage().convertToFormat(QImage::Format_RGB32), drag.hotSpot(),
                program->main.dragCell, drag.mimeData()->formats()};
        ReleaseDragAt(drag, releaseAt);
    });
    auto dragShark = [&](QWidget* onto) {
        releaseAt = onto->mapToGlobal(QPoint(18, 18));
        QTest::mousePress(shark, Qt::LeftButton, {}, QPoint(5, 7));
        QTest::mouseRelease(shark, Qt::LeftButton, {}, QPoint(5, 7));
    };

    PixelBox* slot3 = widget<PixelBox>(QStringLiteral("picThumbCurrent(3)"));
    dragShark(slot3);
    EXPECT_TRUE(ShowsFrame(seen.picture, kSetSeeds.at(QStringLiteral("Bravo")), 7, 0))
        << "the drag carries the ship";
    EXPECT_EQ(seen.hotSpot, QPoint(5, 7));
    EXPECT_EQ(seen.dragCell, 15);
    EXPECT_EQ(seen.formats, QStringList{MainView::kCellMimeType});
    EXPECT_TRUE(ShowsFrame(Shown(slot3), kSetSeeds.at(QStringLiteral("Bravo")), 7, 0));
    EXPECT_EQ(program->app.SlotAssignment[3].setIndex, 1);
    EXPECT_EQ(program->app.SlotAssignment[3].shipIndex, 7);
    EXPECT_TRUE(widget<TextLabel>(QStringLiteral("lblSName(3)"))->font().bold());
    EXPECT_TRUE(button(QStringLiteral("cmdSave"))->isEnabled());
    EXPECT_TRUE(button(QStringLiteral("cmdCancel"))->isEnabled());
    EXPECT_EQ(program->main.dragCell, -1) << "the drag is over";

    // Released on another cell: no slot takes it.
    dragShark(widget<PixelBox>(QStringLiteral("picShipColl(2)")));
    for (int s = 0; s < 8; ++s) {
        if (s == 3) continue;
        EXPECT_TRUE(ShowsFrame(Shown(picThumbCurrent(s)), kGameSeed, s, 0)) << "slot " << s;
    }

    // Data of another kind is refused by the slots.
    PixelBox* slot4 = picThumbCurrent(4);
    QMimeData text;
    text.setText(QStringLiteral("15"));
    QDragEnterEvent enter(QPoint(18, 18), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slot4, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(18, 18), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slot4, &drop);
    EXPECT_TRUE(ShowsFrame(Shown(slot4), kGameSeed, 4, 0));
    EXPECT_FALSE(widget<TextLabel>(QStringLiteral("lblSName(4)"))->font().bold());
}

// A right click on a cell plays the ship's rotation there, one frame a tick; a second right
// click stops it and the cell shows the first frame again.
TEST_F(MainViewTest, RightClickPlaysTheRotationUntilClickedAgain) {
    const int seed = kSetSeeds.at(program->main.CollectionNames[2]);
    PixelBox* cell = widget<PixelBox>(QStringLiteral("picShipColl(19)"));  // row 2, column 3
    auto* timer = view->findChild<QTimer*>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());

    QTest::mouseClick(cell, Qt::RightButton);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 100);
    // Wait for a few ticks, without depending on how punctual they are.
    QElapsedTimer waited;
    waited.start();
    while (AniFrame(program->main) < 3 && waited.elapsed() < 10000) QTest::qWait(20);
    const int frame = AniFrame(program->main);
    ASSERT_GE(frame, 3) << "the preview does not turn";
    EXPECT_TRUE(ShowsFrame(Shown(cell), seed, 3, frame))
        << "the cell shows the core's frame " << frame;

    QTest::mouseClick(cell, Qt::RightButton);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(ShowsFrame(Shown(cell), seed, 3, 0));
    QTest::qWait(250);
    EXPECT_TRUE(ShowsFrame(Shown(cell), seed, 3, 0)) << "the preview has stopped";
}

// The row buttons and Cancel reach their handlers: a whole set, the mix dropped, a set
// removed after the question.
TEST_F(MainViewTest, RowButtonsAndCancelActOnTheMix) {
    QTest::mouseClick(button(QStringLiteral("cmdAll(2)")), Qt::LeftButton);
    const int charlie = kSetSeeds.at(program->main.CollectionNames[2]);
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE(ShowsFrame(Shown(picThumbCurrent(s)), charlie, s, 0)) << "slot " << s;
    EXPECT_TRUE(button(QStringLiteral("cmdCancel"))->isEnabled());

    QTest::mouseClick(button(QStringLiteral("cmdCancel")), Qt::LeftButton);
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE(ShowsFrame(Shown(picThumbCurrent(s)), kGameSeed, s, 0)) << "slot " << s;
    EXPECT_FALSE(button(QStringLiteral("cmdCancel"))->isEnabled());

    program->shell.answers = {Answer::Yes};
    QTest::mouseClick(button(QStringLiteral("cmdRemove(0)")), Qt::LeftButton);
    EXPECT_EQ(
        program->shell.texts(),
        (QStringList{QStringLiteral(
                         "Are you sure you want to permanetly remove the shipset [Alpha] from the "
                         "collection"),
                     QStringLiteral("ShipSet [Alpha] removed from Collection")}));
    EXPECT_EQ(label(QStringLiteral("lblCollName(0)")), QStringLiteral("Bravo"));
    EXPECT_FALSE(button(QStringLiteral("cmdRemove(2)"))->isEnabled());
}

// Save and Save As reach their handlers; File, Restore Game Ships sits between the separator
// and Exit and is available once a Save has kept the game's own ships.
TEST_F(MainViewTest, SaveSaveAsAndRestoreGameShipsActOnTheGame) {
    auto* file = widget<QMenu>(QStringLiteral("mnuFile"));
    QStringList order;
    for (QAction* action : file->actions()) order.push_back(action->objectName());
    EXPECT_EQ(order, (QStringList{QStringLiteral("mnuContDir"), QStringLiteral("mnuAddSet"),
                                  QStringLiteral("mnuExportSet"), QStringLiteral("mnuSpacer"),
                                  QStringLiteral("mnuRestore"), QStringLiteral("mnuExit")}));
    QAction* restore = widget<QAction>(QStringLiteral("mnuRestore"));
    EXPECT_EQ(restore->text(), QStringLiteral("&Restore Game Ships"));
    EXPECT_FALSE(restore->isEnabled());

    QTest::mouseClick(button(QStringLiteral("cmdAll(1)")), Qt::LeftButton);
    program->shell.answers = {Answer::Yes};
    QTest::mouseClick(button(QStringLiteral("cmdSave")), Qt::LeftButton);
    EXPECT_EQ(program->shell.messages.back().title, QStringLiteral("Save Warning"));
    const int bravo = kSetSeeds.at(QStringLiteral("Bravo"));
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE(ShowsFrame(Shown(picThumbCurrent(s)), bravo, s, 0)) << "slot " << s;
    EXPECT_FALSE(button(QStringLiteral("cmdSave"))->isEnabled());
    EXPECT_TRUE(view->client()->isEnabled());
    EXPECT_TRUE(restore->isEnabled());

    program->shell.inputs = {QStringLiteral("Zulu")};
    QTest::mouseClick(button(QStringLiteral("cmdSaveAs")), Qt::LeftButton);
    EXPECT_EQ(label(QStringLiteral("lblStatus")),
              QStringLiteral("ShipSet saved into collection as [Zulu]"));
    EXPECT_EQ(program->main.CollectionNames.back(), QStringLiteral("Zulu"));

    program->shell.answers = {Answer::Yes};
    restore->trigger();
    for (int s = 0; s < 8; ++s)
        EXPECT_TRUE(ShowsFrame(Shown(picThumbCurrent(s)), kGameSeed, s, 0)) << "slot " << s;
}

// The View menu, after File and before Help, offers the two orders of the collection with the
// one in force checked; a click on either checks it alone, also on the one already checked.
TEST_F(MainViewTest, TheViewMenuShowsTheOrderInForceChecked) {
    QStringList menus;
    for (QAction* action : view->menuBar()->actions())
        menus.push_back(action->menu() ? action->menu()->objectName() : QString());
    const qsizetype viewAt = menus.indexOf(QStringLiteral("mnuView"));
    EXPECT_GT(viewAt, menus.indexOf(QStringLiteral("mnuFile")));
    EXPECT_LT(viewAt, menus.indexOf(QStringLiteral("mnuHelp")));
    auto* menu = widget<QMenu>(QStringLiteral("mnuView"));
    EXPECT_EQ(menu->title(), QStringLiteral("&View"));
    QAction* byName = widget<QAction>(QStringLiteral("mnuOrderByName"));
    QAction* newest = widget<QAction>(QStringLiteral("mnuOrderNewest"));
    EXPECT_EQ(byName->text(), QStringLiteral("&By Name"));
    EXPECT_EQ(newest->text(), QStringLiteral("&Newest First"));
    EXPECT_TRUE(byName->isCheckable() && newest->isCheckable());

    // Charlie moved in again, after the others.
    const QString shipsets = folder.file(QStringLiteral("Shipsets"));
    const QString charlie = shipsets + QStringLiteral("/Charlie");
    const QString away = folder.file(QStringLiteral("Charlie away"));
    auto arrival = [&](const char* name) {
        return ArrivalsIn(shipsets, {QString::fromLatin1(name)}).front();
    };
    for (int tries = 0; arrival("Charlie") <= std::max(arrival("Alpha"), arrival("Bravo"));
         ++tries) {
        ASSERT_LT(tries, 1000) << "Charlie never arrived after the others";
        QTest::qWait(2);
        ASSERT_TRUE(QDir().rename(charlie, away) && QDir().rename(away, charlie));
    }

    struct Step {
        QAction* clicked;
        bool newestChecked;
        const char* firstRow;
    };
    const Step steps[] = {{nullptr, false, "Alpha"},
                          {newest, true, "Charlie"},
                          {newest, true, "Charlie"},
                          {byName, false, "Alpha"},
                          {byName, false, "Alpha"}};
    for (const Step& step : steps) {
        if (step.clicked) step.clicked->trigger();
        EXPECT_EQ(newest->isChecked(), step.newestChecked);
        EXPECT_EQ(byName->isChecked(), !step.newestChecked);
        EXPECT_EQ(label(QStringLiteral("lblCollName(0)")), QString::fromLatin1(step.firstRow));
    }
}

// The paging buttons slide the collection one set at a time. The description line names the
// set and ship under the pointer, stays over a name label and is cleared over the frame's
// background.
TEST(MainViewCollection, PagingAndTheShipUnderThePointer) {
    ProgramFolder folder;
    for (int i = 0; i < 9; ++i) folder.addSet(QStringLiteral("Set%1").arg(i), 20 + i);
    Program program(folder);
    ASSERT_TRUE(program.start());
    MainView view(program.main);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto find = [&](const QString& name) { return view.findChild<QWidget*>(name); };
    auto* up = view.findChild<PictureButton*>(QStringLiteral("cmdCollUp"));
    auto* down = view.findChild<PictureButton*>(QStringLiteral("cmdCollDown"));
    auto* description = view.findChild<TextLabel*>(QStringLiteral("lblShipDesc"));
    auto rowName = [&](int j) {
        return view.findChild<TextLabel*>(QStringLiteral("lblCollName(%1)").arg(j))->text();
    };
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());

    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    EXPECT_EQ(rowName(0), QStringLiteral("Set1"));
    EXPECT_EQ(rowName(7), QStringLiteral("Set8"));
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(
            ShowsFrame(Shown(find(QStringLiteral("picShipColl(%1)").arg(56 + k))), 28, k, 0))
            << k;

    QTest::mouseMove(find(QStringLiteral("picShipColl(13)")), QPoint(10, 10));
    EXPECT_EQ(description->text(), QStringLiteral("Set2's Weasal"));
    QTest::mouseMove(find(QStringLiteral("lblCollName(3)")), QPoint(5, 5));
    EXPECT_EQ(description->text(), QStringLiteral("Set2's Weasal"));
    QTest::mouseMove(find(QStringLiteral("fraCollection")), QPoint(5, 200));
    EXPECT_EQ(description->text(), QString());

    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(rowName(0), QStringLiteral("Set0"));
    EXPECT_FALSE(up->isEnabled());
    EXPECT_TRUE(down->isEnabled());
}

// A game folder that cannot be shown at start-up: once the window is on screen, with black
// slots, the chooser opens over it from the event loop; the folder chosen there shows its ships
// in the window.
TEST(MainViewShown, TheChooserOpensOverTheShownWindowWhenTheGameCannotBeShown) {
    ProgramFolder folder;
    const QString good = folder.addGame(kGameSeed);
    folder.writeIni(QFile::encodeName(folder.file(QStringLiteral("Moved"))) + "\r\n");
    Program program(folder);
    ASSERT_TRUE(program.start());
    ASSERT_EQ(program.shell.messages.size(), 1u);
    MainView view(program.main);
    bool overTheWindow = false;
    program.shell.onModal = [&](Window& window) {
        auto& chooser = dynamic_cast<frmChooseDir&>(window);
        overTheWindow =
            view.isVisible() && IsBlackAt(view.client()->grab().toImage(), {16 + 16, 16 + 24});
        chooser.Dir1_Change(good);
        chooser.cmdOK_Click();
    };
    view.showCentred();
    EXPECT_EQ(program.shell.windowLog.size(), 2) << "not before the event loop runs";
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.shell.windowLog.size() > 2; }));
    EXPECT_EQ(program.shell.windowLog[2], QStringLiteral("modal frmChooseDir"));
    EXPECT_TRUE(overTheWindow);
    const QImage shot = view.client()->grab().toImage();
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(ShowsThumbnailAt(shot, {16 + 16, 16 + 24 + 40 * k}, kGameSeed, k)) << k;
}

// File > Exit, the Exit button and closing the window all end the program through the core's
// shut-down, which rewrites the settings file.
TEST(MainViewExit, EveryWayOutRewritesTheSettingsFileAndEnds) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct {
        const char* name;
        std::function<void(MainView&)> act;
    } ways[] = {
        {"File > Exit",
         [](MainView& v) { v.findChild<QAction*>(QStringLiteral("mnuExit"))->trigger(); }},
        {"Exit button",
         [](MainView& v) {
             QTest::mouseClick(v.findChild<PictureButton*>(QStringLiteral("cmdExit")),
                               Qt::LeftButton);
         }},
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

// A game and one set shown in the main view through the Qt shell, with the set loaded whole:
// a mix is pending.
struct ShownWithAMix {
    explicit ShownWithAMix(const ProgramFolder& folder) : app(shell, folder.path), form(app) {
        shell.setMainWindow(&view);
        form.Form_Load();
        view.refresh();
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(view.findChild<PictureButton*>(QStringLiteral("cmdAll(0)")),
                          Qt::LeftButton);
        EXPECT_TRUE(form.MixPending());
    }
    QtShell shell;
    AppState app;
    frmMain form;
    MainView view{form};
};

// Over a pending mix the title bar's close button asks first, as Exit does: Cancel (or Escape)
// keeps the window open with the mix, Discard ends the program through the shut-down.
TEST(MainViewExit, TheCloseButtonAsksOverAPendingMix) {
    GTEST_FLAG_SET(death_test_style, "fast");
    ProgramFolder folder;
    const QString game = folder.addGame(kGameSeed);
    folder.addSet(QStringLiteral("Alpha"), kSetSeeds.at(QStringLiteral("Alpha")));
    const QByteArray ini = QFile::encodeName(game) + "\r\n";
    folder.writeIni(ini);
    const QString iniPath = folder.file(QStringLiteral("zVantorix.ini"));
    const QString question =
        QStringLiteral("Save the changes to the current ships before you exit?");

    {
        ShownWithAMix shown(folder);
        QFile::remove(iniPath);  // so that only the shut-down can bring it back
        for (const bool escape : {true, false}) {
            bool asked = false;
            WhenOpen<QMessageBox>([&](QMessageBox& box) {
                asked = box.text() == question;
                if (escape)
                    QTest::keyClick(&box, Qt::Key_Escape);
                else
                    box.button(QMessageBox::Cancel)->click();
            });
            shown.view.close();
            EXPECT_TRUE(asked);
            EXPECT_TRUE(shown.view.isVisible());
            EXPECT_TRUE(shown.form.MixPending());
            EXPECT_FALSE(QFile::exists(iniPath));
        }
    }

    folder.writeIni(ini);
    EXPECT_EXIT(
        {
            ShownWithAMix shown(folder);
            QFile::remove(iniPath);
            WhenOpen<QMessageBox>([&question](QMessageBox& box) {
                if (box.text() != question) std::_Exit(4);
                box.button(QMessageBox::Discard)->click();
            });
            shown.view.close();
            std::_Exit(3);  // not reached when Discard goes on to the shut-down
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadBytes(iniPath), ini);
}

// The menu bar's overflow button shows a chevron drawn in the bar's text colour; the style's
// other pictures are the desktop style's own.
TEST(ProgramStyleTest, OverflowButtonIsAChevronInTheMenuBarsTextColour) {
    ProgramStyle style;
    QMenuBar bar;
    QPalette palette = bar.palette();
    palette.setColor(QPalette::WindowText, QColor(0x20, 0xc0, 0x40));
    bar.setPalette(palette);
    const QIcon icon =
        style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar);
    for (const int size : {16, 32}) {
        const QImage picture =
            icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        int inked = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                if (qAlpha(pixel) < 0xc0) continue;
                ++inked;
                EXPECT_NEAR(qGreen(pixel), 0xc0, 8) << x << ", " << y;
                EXPECT_NEAR(qRed(pixel), 0x20, 8) << x << ", " << y;
            }
        EXPECT_GT(inked, size) << size;
        EXPECT_LT(inked, size * size / 3) << size;  // a line drawing, not a filled square
    }
    EXPECT_FALSE(style.standardIcon(QStyle::SP_DirIcon).isNull());
}

}  // namespace
}  // namespace vx::test
