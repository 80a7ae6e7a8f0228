// Exporting a set through the main window: the File menu item, the list a set is picked from
// and the save-file dialog.
#include "Archives.h"
#include "Fixtures.h"
#include "RunModal.h"
#include "collection/frmChooseSet.h"
#include "ui/MainView.h"
#include "ui/QtShell.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace vx::test {
namespace {

// The menu item is enabled over a collection and, with no ship focused, opens the list and
// then the save-file dialog offering "<set>.zip"; the zip is written where that dialog says.
TEST(ExportSetView, TheMenuItemOpensTheListAndThenTheSaveDialog) {
    ProgramFolder folder;
    folder.addSet(QStringLiteral("Alpha"), 1);
    folder.addSet(QStringLiteral("Bravo"), 2);
    Program program(folder);
    ASSERT_TRUE(program.start());
    MainView view(program.main);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QAction* item = view.findChild<QAction*>(QStringLiteral("mnuExportSet"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("E&xport Ship Set..."));
    EXPECT_TRUE(item->isEnabled());

    QTemporaryDir downloads;
    const QString zip = downloads.filePath(QStringLiteral("shared.zip"));
    program.shell.windowLog.clear();
    program.shell.onModal = [](Window& window) {
        auto* list = dynamic_cast<frmChooseSet*>(&window);
        ASSERT_NE(list, nullptr);
        list->lstSets_Click(1);
        list->cmdOK_Click();
    };
    program.shell.savedAs.push_back(zip);
    item->trigger();
    EXPECT_EQ(program.shell.windowLog.filter(QRegularExpression(QStringLiteral("^(modal|save) "))),
              (QStringList{QStringLiteral("modal frmChooseSet"),
                           QStringLiteral("save Export Ship Set")}));
    EXPECT_EQ(program.shell.suggestedNames, QStringList{QStringLiteral("Bravo.zip")});
    const std::vector<ArchiveEntry> entries = ReadArchiveEntries(zip);
    ASSERT_EQ(entries.size(), 10u);
    EXPECT_EQ(entries[0].path, QStringLiteral("Bravo/"));
}

// The list on the desktop: the sets with the first one picked and OK enabled; arrow keys move
// the pick, Enter exports the picked set, a double click the set clicked, Escape and the
// title-bar button cancel.
TEST(ExportSetView, TheListPicksWithKeysAndClicks) {
    QtShell shell;
    const QStringList sets{QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                           QStringLiteral("Charlie")};
    struct Case {
        const char* what;
        std::function<void(QDialog&, QListWidget&)> player;
        int chosen;
    };
    const Case cases[] = {
        {"Down twice, Up, Enter",
         [](QDialog&, QListWidget& list) {
             QTest::keyClick(&list, Qt::Key_Down);
             QTest::keyClick(&list, Qt::Key_Down);
             QTest::keyClick(&list, Qt::Key_Up);
             QTest::keyClick(&list, Qt::Key_Return);
         },
         1},
        {"a double click on the last set",
         [](QDialog&, QListWidget& list) {
             // As the window system sends it: a click, then the second press as a double click.
             const QPoint place = list.visualItemRect(list.item(2)).center();
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, place);
             QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, place);
         },
         2},
        {"a click, then OK",
         [](QDialog& dialog, QListWidget& list) {
             QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                               list.visualItemRect(list.item(2)).center());
             QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")),
                               Qt::LeftButton);
         },
         2},
        {"Escape", [](QDialog& dialog, QListWidget&) { QTest::keyClick(&dialog, Qt::Key_Escape); },
         -1},
        {"Cancel",
         [](QDialog& dialog, QListWidget&) {
             QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                               Qt::LeftButton);
         },
         -1},
        {"the title-bar button", [](QDialog& dialog, QListWidget&) { dialog.close(); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frmChooseSet window(shell, QStringLiteral("Export Ship Set"), sets, 0);
        window.visible = true;
        const bool closed = RunModal(shell, window, [&](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("frmChooseSet"));
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Ship Set"));
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstSets"));
            ASSERT_NE(list, nullptr);
            QStringList shown;
            for (int i = 0; i < list->count(); ++i) shown.push_back(list->item(i)->text());
            EXPECT_EQ(shown, sets);
            EXPECT_EQ(list->currentRow(), 0);
            EXPECT_EQ(dialog.focusWidget(), list);
            EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled());
            c.player(dialog, *list);
        });
        EXPECT_TRUE(closed) << "the list closed itself";
        EXPECT_EQ(window.chosen, c.chosen);
        EXPECT_FALSE(window.visible);
    }
}

// The save-file dialog: the title, the suggested name in the name line, the downloads folder
// or wherever the player goes; the path on Save, nothing on Cancel.
TEST(ExportSetView, TheSaveDialogOffersTheSuggestedName) {
    QTemporaryDir dir;
    QtShell shell;
    // What the dialog shows, before the player acts on it.
    auto inDialog = [](std::function<void(QFileDialog&)> act) {
        WhenOpen<QFileDialog>([act = std::move(act)](QFileDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export Ship Set"));
            EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
            auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(name->text(), QStringLiteral("Bravo.zip"));
            act(dialog);
        });
    };
    const QString filter = QStringLiteral("Zip archives (*.zip)");

    inDialog([&](QFileDialog& dialog) {
        dialog.setDirectory(dir.path());
        dialog.selectFile(QStringLiteral("Bravo.zip"));
        static_cast<QDialog&>(dialog).accept();  // as the Save button does
    });
    EXPECT_EQ(shell.chooseSaveFile(QStringLiteral("Export Ship Set"), QStringLiteral("Bravo.zip"),
                                   filter),
              dir.filePath(QStringLiteral("Bravo.zip")));

    inDialog([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(shell.chooseSaveFile(QStringLiteral("Export Ship Set"), QStringLiteral("Bravo.zip"),
                                   filter),
              QString());
}

}  // namespace
}  // namespace vx::test
