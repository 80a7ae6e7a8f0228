// Adding ship sets through the main window: the File menu item and archives dropped from the
// file manager onto the collection frame.
#include "Archives.h"
#include "Fixtures.h"
#include "RunModal.h"
#include "base/Pictures.h"
#include "base/ShipTables.h"
#include "ui/MainView.h"
#include "ui/QtShell.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace vx::test {
namespace {

// The eight roll names in ship order.
const QStringList kRolls(kRollNames.begin(), kRollNames.end());

class AddSetViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString game = folder.addGame(7);
        folder.addSet(QStringLiteral("Alpha"), 1);
        folder.addSet(QStringLiteral("Bravo"), 2);
        folder.writeIni(QFile::encodeName(game) + "\r\n");
        program = std::make_unique<Program>(folder);
        ASSERT_TRUE(program->start());
        view = std::make_unique<MainView>(program->main);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // A zip holding one complete set in a folder named `name`, its sheet MakeSheet(seed).
    QString zipWithSet(const QString& name, int seed) {
        std::vector<ArchiveEntry> entries{
            {name + QStringLiteral("/ships.bm2"), EncodeBitmap(MakeSheet(seed))}};
        for (const QString& roll : kRolls)
            entries.push_back(
                {name + u'/' + roll + QStringLiteral(".bm2"), EncodeBitmap(MakeRoll(seed))});
        const QString path = downloads.filePath(name + QStringLiteral(".zip"));
        EXPECT_TRUE(WriteArchive(path, ArchiveFormat::Zip, entries));
        return path;
    }

    // What the window system does with a drag from another program released at `global`:
    // the widget there that takes drops, or the nearest parent that does, is offered the data
    // with the actions the source allows.
    struct Offered {
        QWidget* target = nullptr;
        bool entered = false;
        Qt::DropAction action = Qt::IgnoreAction;
    };
    Offered dropAt(QPoint global, const QMimeData& data) {
        Offered offered;
        QWidget* target = QApplication::widgetAt(global);
        while (target && !target->acceptDrops()) target = target->parentWidget();
        offered.target = target;
        if (!target) return offered;
        const QPoint at = target->mapFromGlobal(global);
        const Qt::DropActions allowed = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        offered.entered = enter.isAccepted();
        if (!offered.entered) return offered;
        QDropEvent drop(QPointF(at), allowed, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        offered.action = drop.dropAction();
        return offered;
    }

    QImage shown() const {
        return view->client()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    ProgramFolder folder;
    QTemporaryDir downloads;
    std::unique_ptr<Program> program;
    std::unique_ptr<MainView> view;
};

TEST_F(AddSetViewTest, AnArchiveDroppedOnTheCollectionBecomesASetOnScreen) {
    const QString zip = zipWithSet(QStringLiteral("Charlie"), 5);
    auto* frame = view->findChild<GroupFrame*>(QStringLiteral("fraCollection"));
    ASSERT_NE(frame, nullptr);
    // Released over an empty cell of row 4: the cell takes no drops, the frame does.
    auto* cell = view->findChild<PixelBox*>(QStringLiteral("picShipColl(35)"));
    const QPoint overCell = cell->mapToGlobal(QPoint(18, 18));

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.com/Charlie.zip"))});
    EXPECT_FALSE(dropAt(overCell, web).entered) << "only files on this machine are taken";

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(zip)});
    const Offered offered = dropAt(overCell, files);
    EXPECT_EQ(offered.target, frame);
    EXPECT_TRUE(offered.entered);
    EXPECT_EQ(offered.action, Qt::CopyAction) << "the file manager must keep its file";

    // The sets are added once the drop is over.
    EXPECT_TRUE(program->shell.messages.empty());
    for (int i = 0; i < 100 && program->shell.messages.empty(); ++i) QTest::qWait(20);
    EXPECT_EQ(program->shell.texts(),
              QStringList{QStringLiteral("ShipSet(s) added to collection: [Charlie]")});
    EXPECT_EQ(frame->caption(), QStringLiteral("Collection : 3 Shipset(s) : 24 Ships"));
    EXPECT_EQ(view->findChild<TextLabel*>(QStringLiteral("lblCollName(2)"))->text(),
              QStringLiteral("Charlie"));
    // Row 2 of the grid (at 152 + 16, 16 + 24 + 80 in the client area) shows its ships.
    const QImage shot = shown();
    for (int k = 0; k < 8; ++k)
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 36; ++x)
                ASSERT_EQ(shot.pixel(152 + 16 + 40 * k + x, 16 + 24 + 80 + y) | 0xff000000u,
                          SheetPixel(5, x, 144 * k + y))
                    << "ship " << k << " at (" << x << ", " << y << ")";
}

TEST_F(AddSetViewTest, FileMenuOffersAddShipSetAfterContinuumDir) {
    auto* file = view->findChild<QMenu*>(QStringLiteral("mnuFile"));
    ASSERT_NE(file, nullptr);
    QStringList names;
    for (QAction* action : file->actions()) names.push_back(action->objectName());
    EXPECT_EQ(names, (QStringList{QStringLiteral("mnuContDir"), QStringLiteral("mnuAddSet"),
                                  QStringLiteral("mnuExportSet"), QStringLiteral("mnuSpacer"),
                                  QStringLiteral("mnuRestore"), QStringLiteral("mnuExit")}));
    QAction* add = view->findChild<QAction*>(QStringLiteral("mnuAddSet"));
    EXPECT_EQ(add->text(), QStringLiteral("&Add Ship Set..."));
    EXPECT_TRUE(add->isEnabled());

    program->shell.chosen.push_back(zipWithSet(QStringLiteral("Delta"), 6));
    add->trigger();
    EXPECT_EQ(program->shell.windowLog.filter(QStringLiteral("choose")),
              QStringList{QStringLiteral("choose Add Ship Set")});
    EXPECT_EQ(view->findChild<TextLabel*>(QStringLiteral("lblCollName(2)"))->text(),
              QStringLiteral("Delta"));
}

// The desktop's chooser takes a file, or with its own button the folder it shows; Cancel
// gives nothing.
TEST(QtShellAddSet, ChooserTakesAFileOrTheFolderShown) {
    QTemporaryDir dir;
    const QString pack = dir.filePath(QStringLiteral("Pack"));
    ASSERT_TRUE(QDir().mkpath(pack));
    const QString zip = dir.filePath(QStringLiteral("sets.zip"));
    WriteBytes(zip, "PK");
    QtShell shell;
    auto inDialog = [](std::function<void(QFileDialog&)> act) {
        QTimer::singleShot(0, [act] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add Ship Set"));
            act(*dialog);
        });
    };

    inDialog([&](QFileDialog& dialog) {
        dialog.setDirectory(pack);
        auto* useFolder = dialog.findChild<QPushButton*>(QStringLiteral("useFolder"));
        ASSERT_NE(useFolder, nullptr);
        EXPECT_EQ(useFolder->text(), QStringLiteral("Add This &Folder"));
        useFolder->click();
    });
    EXPECT_EQ(shell.chooseFileOrFolder(QStringLiteral("Add Ship Set")), pack);

    inDialog([&](QFileDialog& dialog) {
        dialog.setDirectory(dir.path());
        dialog.selectFile(zip);
        static_cast<QDialog&>(dialog).accept();  // as the Open button does
    });
    EXPECT_EQ(shell.chooseFileOrFolder(QStringLiteral("Add Ship Set")), zip);

    inDialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(shell.chooseFileOrFolder(QStringLiteral("Add Ship Set")), QString());
}

// A folder's path typed into the name line and entered with Enter opens the folder; the first
// click on "Add This Folder" then takes it. (The line's completion list stayed open after Enter,
// empty, and a click outside a list that is open only closes the list.)
TEST(QtShellAddSet, AFolderTypedAndEnteredIsTakenWithTheFirstClick) {
    QTemporaryDir dir;
    const QString pack = dir.filePath(QStringLiteral("Pack"));
    ASSERT_TRUE(QDir().mkpath(pack + QStringLiteral("/Inner")));
    QtShell shell;
    bool clicked = false;
    WhenOpen<QFileDialog>([&](QFileDialog& dialog) {
        dialog.setDirectory(dir.path());
        auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* useFolder = dialog.findChild<QPushButton*>(QStringLiteral("useFolder"));
        ASSERT_TRUE(line && useFolder);
        line->setFocus();
        // Keys go where the window system sends them: to an open list first.
        QTest::keyClicks(nullptr, pack);
        for (int i = 0; i < 100 && !line->completer()->popup()->isVisible(); ++i) QTest::qWait(20);
        EXPECT_TRUE(line->completer()->popup()->isVisible()) << "the line offers completions";
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        for (int i = 0; i < 50 && dialog.directory().absolutePath() != pack; ++i) QTest::qWait(20);
        EXPECT_EQ(dialog.directory().absolutePath(), pack);
        QTest::qWait(200);  // the folder's entries arrive
        // A click through the window system, as a player's: an open pop-up would take it.
        QWindow* window = dialog.windowHandle();
        const QPoint at = useFolder->mapTo(&dialog, useFolder->rect().center());
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        clicked = true;
        if (dialog.isVisible()) dialog.reject();  // the click was lost
    });
    EXPECT_EQ(shell.chooseFileOrFolder(QStringLiteral("Add Ship Set")), pack);
    EXPECT_TRUE(clicked);
}

// The chooser's list shows every column whole at its first size: names, sizes, types and dates;
// so does the list of the save dialog (Export Ship Set).
TEST(QtShellAddSet, ChooserListShowsNamesSizesTypesAndDatesWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Downloaded sets"))));
    WriteBytes(dir.filePath(QStringLiteral("Cool Ships.zip")), QByteArray(150000, 'x'));
    WriteBytes(dir.filePath(QStringLiteral("more.7z")), "7z");
    // The dialog as on a first run: no column widths kept from an earlier one (the toolkit's
    // settings are the user's own, and are put back as they were).
    QSettings kept(QSettings::UserScope, QStringLiteral("QtProject"));
    const QString key = QStringLiteral("FileDialog/treeViewHeader");
    const QVariant earlier = kept.value(key);
    QtShell shell;
    // Each dialog with the entries it lists: the save dialog shows folders and zips only.
    struct Dialog {
        std::function<QString()> open;
        int rows;
    };
    const Dialog dialogs[] = {
        {[&] { return shell.chooseFileOrFolder(QStringLiteral("Add Ship Set")); }, 3},
        {[&] {
             return shell.chooseSaveFile(QStringLiteral("Export Ship Set"),
                                         QStringLiteral("Bravo.zip"),
                                         QStringLiteral("Zip archives (*.zip)"));
         },
         2},
    };
    for (const Dialog& shown : dialogs) {
        kept.remove(key);
        kept.sync();
        int rowsSeen = 0;
        WhenOpen<QFileDialog>([&](QFileDialog& dialog) {
            dialog.setDirectory(dir.path());
            auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(list, nullptr);
            const QModelIndex root = list->rootIndex();
            for (int i = 0; i < 100 && list->model()->rowCount(root) < shown.rows; ++i)
                QTest::qWait(20);
            QTest::qWait(50);  // the sizes and dates of the entries arrive
            const QAbstractItemModel* model = list->model();
            ASSERT_EQ(model->columnCount(root), 4);
            rowsSeen = model->rowCount(root);
            int total = 0;
            for (int column = 0; column < 4; ++column) {
                total += list->columnWidth(column);
                const QString title = model->headerData(column, Qt::Horizontal).toString();
                EXPECT_GE(list->columnWidth(column),
                          list->header()->fontMetrics().horizontalAdvance(title))
                    << title.toStdString();
                for (int row = 0; row < rowsSeen; ++row) {
                    const QModelIndex index = model->index(row, column, root);
                    EXPECT_GE(list->columnWidth(column), list->sizeHintForIndex(index).width())
                        << index.data().toString().toStdString() << " in " << title.toStdString();
                }
            }
            EXPECT_LE(total, list->viewport()->width()) << "every column in view";
            dialog.reject();
        });
        EXPECT_EQ(shown.open(), QString());
        EXPECT_EQ(rowsSeen, shown.rows);
    }
    if (earlier.isValid())
        kept.setValue(key, earlier);
    else
        kept.remove(key);
}

TEST(QtShellAddSet, ProgressDialogShowsUntilDestroyedAndTellsCancel) {
    QtShell shell;
    auto progress = shell.openProgress(QStringLiteral("Add Ship Set"),
                                       QStringLiteral("Unpacking ship sets..."), 100);
    QProgressDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) dialog = p;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add Ship Set"));
    progress->setValue(40);
    EXPECT_EQ(dialog->value(), 40);
    EXPECT_FALSE(progress->wasCancelled());
    auto* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    cancel->click();
    EXPECT_TRUE(progress->wasCancelled());
    QPointer<QProgressDialog> watched(dialog);
    progress.reset();
    EXPECT_TRUE(watched.isNull());
}

// While the bar stays (the checks of a set, a long file) moving it to the same value still
// lets events run, every few milliseconds: the dialog paints and its Cancel answers.
TEST(QtShellAddSet, ProgressLetsEventsRunWhileTheBarStays) {
    QtShell shell;
    auto progress = shell.openProgress(QStringLiteral("Add Ship Set"),
                                       QStringLiteral("Adding ship sets..."), 100);
    progress->setValue(7);
    QProgressDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible()) dialog = p;
    ASSERT_NE(dialog, nullptr);
    auto* cancel = dialog->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTimer::singleShot(0, cancel, [cancel] { cancel->click(); });
    QElapsedTimer waited;
    waited.start();
    while (!progress->wasCancelled() && waited.elapsed() < 2000) progress->setValue(7);
    EXPECT_TRUE(progress->wasCancelled());
}

}  // namespace
}  // namespace vx::test
