#include "Fixtures.h"
#include "RunModal.h"
#include "app/frmChooseDir.h"
#include "base/FileSystem.h"
#include "base/ShipTables.h"
#include "ui/QtShell.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace vx::test {
namespace {

// Double-clicks the directory list's entry `name`, as a user does: a click, then a double click.
void DoubleClickEntry(QListWidget* list, const QString& name) {
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    const QPoint at = list->visualItemRect(found.front()).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

// Whether the folder label shows `path`: whole, or with its middle left out where it is too long
// for the label, and whole in its tool tip.
::testing::AssertionResult ShowsFolder(const TextLabel* label, const QString& path) {
    const QString fits = QFontMetrics(label->font())
                             .elidedText(path, Qt::ElideMiddle, label->contentsRect().width());
    if (label->text() != fits || label->toolTip() != path)
        return ::testing::AssertionFailure()
               << "shows \"" << label->text().toStdString() << "\", tool tip \""
               << label->toolTip().toStdString() << "\"";
    return ::testing::AssertionSuccess();
}

struct ChooserView : ::testing::Test {
    ProgramFolder folder;
    QtShell shell;
    AppState app{shell, folder.path};
    frmChooseDir chooser{app};

    // What start-up provides.
    void SetUp() override {
        app.fileSystem = std::make_unique<FileSystem>();
        app.RollNames = kRollNames;
    }

    // Shows the chooser through the shell, as the menu does, while `user` acts on it.
    void open(const std::function<void(QDialog&)>& user) {
        if (!chooser.loaded) chooser.Form_Load();
        chooser.visible = true;
        if (!RunModal(shell, chooser, user)) ADD_FAILURE() << "the chooser did not close";
    }
    template <class W>
    static W* child(QDialog& dialog, const char* name) {
        W* found = dialog.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

// OK becomes available on a game folder entered by a double click, and no longer on one of
// its sub-folders; pressed, it takes the folder and the dialog closes.
TEST_F(ChooserView, OkFollowsTheFolderEnteredAndTakesIt) {
    const QString game = folder.addGame(7);
    WorkingDirectory cwd(folder.path);
    bool sawAll = false;
    open([&](QDialog& dialog) {
        EXPECT_TRUE(dialog.isModal());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Continuum Directory"));
        // Taller than the 243 pixels of old by the line that says why OK is disabled.
        EXPECT_EQ(dialog.size(), QSize(232, 275));
        auto* list = child<QListWidget>(dialog, "Dir1");
        auto* label = child<TextLabel>(dialog, "lblSelectDir");
        auto* ok = child<PictureButton>(dialog, "cmdOK");
        auto* drives = child<QComboBox>(dialog, "Drive1");
        auto* reason = child<TextLabel>(dialog, "lblReason");
        ASSERT_TRUE(list && label && ok && drives && reason);
        EXPECT_EQ(drives->count(), static_cast<int>(chooser.Drive1.entries.size()));
        EXPECT_EQ(drives->currentIndex(), chooser.Drive1.ListIndex);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral(".."));
        EXPECT_EQ(ok->text(), QStringLiteral("OK"));
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(label->text(), QString());

        DoubleClickEntry(list, QStringLiteral("Game"));
        EXPECT_TRUE(ok->isEnabled());
        EXPECT_TRUE(ShowsFolder(label, game));
        EXPECT_EQ(reason->text(), QString());
        DoubleClickEntry(list, QStringLiteral("graphics"));
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_EQ(reason->text(), QStringLiteral("continuum.exe is missing"));
        EXPECT_GT(reason->geometry().top(), label->geometry().bottom());
        EXPECT_GT(ok->geometry().top(), reason->geometry().bottom());
        EXPECT_TRUE(ShowsFolder(label, game + QStringLiteral("/graphics")));
        DoubleClickEntry(list, QStringLiteral(".."));
        EXPECT_TRUE(ok->isEnabled());

        // A single click only highlights: the folder stays.
        const QListWidgetItem* graphics =
            list->findItems(QStringLiteral("graphics"), Qt::MatchExactly).front();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(graphics).center());
        EXPECT_EQ(chooser.Dir1.path, game);
        EXPECT_TRUE(ok->isEnabled());
        sawAll = true;
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    EXPECT_TRUE(sawAll);
    EXPECT_EQ(app.ContinuumDir, game);
    EXPECT_TRUE(chooser.loaded) << "OK only hides the dialog";
}

// Browsing into folders that are no usable game shows no message box (one would hold the
// chooser until the guard closes it and fails the test); the reason line names the fault,
// whole, within its two lines.
TEST_F(ChooserView, TheReasonLineTellsWhyOkIsDisabled) {
    const QString noRoll = folder.addGame(7, QStringLiteral("NoRoll"));
    QFile::remove(noRoll + QStringLiteral("/graphics/shroll.bm2"));
    const QString small = folder.addGame(7, QStringLiteral("Small"));
    WriteBitmap(small + QStringLiteral("/graphics/ships.bm2"), MakeSheet(7, 360, 1000));
    WorkingDirectory cwd(folder.path);
    QStringList seen;
    open([&](QDialog& dialog) {
        auto* list = child<QListWidget>(dialog, "Dir1");
        auto* reason = child<TextLabel>(dialog, "lblReason");
        auto* ok = child<PictureButton>(dialog, "cmdOK");
        ASSERT_TRUE(list && reason && ok);
        for (const char* game : {"NoRoll", "Small"}) {
            DoubleClickEntry(list, QString::fromLatin1(game));
            EXPECT_FALSE(ok->isEnabled());
            seen << reason->text();
            const QRect room = reason->contentsRect();
            const QRect needed =
                QFontMetrics(reason->font()).boundingRect(room, Qt::TextWordWrap, reason->text());
            EXPECT_LE(needed.height(), room.height()) << game;
            EXPECT_LE(needed.width(), room.width()) << game;
            DoubleClickEntry(list, QStringLiteral(".."));
        }
        dialog.close();
    });
    // The files named with the system's own separators.
    EXPECT_EQ(seen, (QStringList{
                        DisplayPath(QStringLiteral("graphics/shroll.bm2 or .bmp is missing")),
                        DisplayPath(QStringLiteral("graphics/ships.bm2 is 360 x 1000, needs 360 x "
                                                   "1152"))}));
}

// Whether the picture has a white line all round its edge.
::testing::AssertionResult EdgedInWhite(const QImage& shot) {
    const int w = shot.width(), h = shot.height();
    if (w <= 4 || h <= 4) return ::testing::AssertionFailure() << "only " << w << " x " << h;
    auto white = [&](int x, int y) { return (shot.pixel(x, y) & 0xffffff) == 0xffffffu; };
    for (int x = 0; x < w; ++x)
        for (const int y : {0, h - 1})
            if (!white(x, y)) return ::testing::AssertionFailure() << x << ", " << y;
    for (int y = 0; y < h; ++y)
        for (const int x : {0, w - 1})
            if (!white(x, y)) return ::testing::AssertionFailure() << x << ", " << y;
    return ::testing::AssertionSuccess();
}

// The drive list's pop-up, a window of its own over the black dialog, has an edge that shows: a
// line in the text colour all round it, the list black inside.
TEST_F(ChooserView, TheDrivePopupHasAVisibleEdge) {
    bool sawPopup = false;
    open([&](QDialog& dialog) {
        auto* drives = child<QComboBox>(dialog, "Drive1");
        ASSERT_NE(drives, nullptr);
        drives->showPopup();
        QWidget* popup = drives->view()->window();
        ASSERT_NE(popup, &dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        const QImage shot = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_TRUE(EdgedInWhite(shot));
        const int w = shot.width(), h = shot.height();
        // Below the entries the list is black.
        EXPECT_EQ(shot.pixel(w / 2, h - 3) & 0xffffff, 0u);
        drives->hidePopup();
        sawPopup = true;
        dialog.close();
    });
    EXPECT_TRUE(sawPopup);
}

// The folder list is framed by a line in the text colour, as the drives' pop-up is: the style's
// own frame, a darker shade of the black background, does not show.
TEST_F(ChooserView, TheFolderListHasAVisibleEdge) {
    open([&](QDialog& dialog) {
        auto* list = child<QListWidget>(dialog, "Dir1");
        ASSERT_NE(list, nullptr);
        const QImage shot = list->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(EdgedInWhite(shot));
        dialog.close();
    });
}

// The title-bar button unloads the dialog and leaves the game directory alone.
TEST_F(ChooserView, TheCloseBoxUnloadsIt) {
    app.ContinuumDir = QStringLiteral("/somewhere/else");
    open([&](QDialog& dialog) { dialog.close(); });
    EXPECT_FALSE(chooser.loaded);
    EXPECT_EQ(shell.viewOf(chooser), nullptr);
    EXPECT_EQ(app.ContinuumDir, QStringLiteral("/somewhere/else"));
}

// A failure that escapes a handler without a guard is told the way the platform tells an
// unhandled run-time error, and the program ends with exit code 1. Here the folder test fails
// for want of the file-system service.
TEST(UnhandledError, IsToldAsARunTimeErrorAndEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "fast");
    ProgramFolder folder;
    WorkingDirectory cwd(folder.path);
    EXPECT_EXIT(
        {
            QtShell shell;
            AppState app(shell, folder.path);
            app.RollNames = kRollNames;
            frmChooseDir chooser(app);
            chooser.Form_Load();
            chooser.visible = true;
            QTimer::singleShot(0, [&] {
                DoubleClickEntry(
                    shell.viewOf(chooser)->findChild<QListWidget*>(QStringLiteral("Dir1")),
                    QStringLiteral(".."));
            });
            QTimer reader;
            QObject::connect(&reader, &QTimer::timeout, [] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    QString text = box->text();
                    text.replace(u'\n', u'~');
                    std::fprintf(stderr, "[%s] %s\n", qPrintable(box->windowTitle()),
                                 qPrintable(text));
                    box->done(QMessageBox::Ok);
                }
            });
            reader.start(20);
            QTimer::singleShot(5000, [] { std::_Exit(3); });
            shell.showModal(chooser);
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(1),
        "\\[Vantorix\\] Run-time error '91':~~Object variable or With block variable not set\n");
}

}  // namespace
}  // namespace vx::test
