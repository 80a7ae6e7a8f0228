#include "Fixtures.h"
#include "RunModal.h"
#include "ui/AuxViews.h"
#include "ui/QtShell.h"
#include "ui/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace vx::test {
namespace {

struct SeenDialog {
    bool shown = false;
    QString title;
    QSize size;
    QString text;
};

// Shows a window modally through the Qt shell; while it waits, looks at the dialog and then
// hides the window the way the core does. Returns what was seen.
SeenDialog ShowModalAndHide(QtShell& shell, Window& window, const QString& labelName) {
    SeenDialog seen;
    RunModal(shell, window, [&](QDialog& dialog) {
        seen.shown = dialog.isVisible() && dialog.isModal();
        seen.title = dialog.windowTitle();
        seen.size = dialog.size();
        if (auto* label = dialog.findChild<QLabel*>(labelName)) seen.text = label->text();
        shell.hideWindow(window);
    });
    return seen;
}

TEST(QtShellViews, HelpWindowsShowTheirTextsModallyUntilTheCoreHidesThem) {
    ProgramFolder folder;
    QtShell shell;
    AppState app(shell, folder.path);

    frmAbout about(app);
    about.Form_Load();
    about.visible = true;
    const SeenDialog a = ShowModalAndHide(shell, about, QStringLiteral("Label2"));
    EXPECT_TRUE(a.shown);
    EXPECT_EQ(a.title, QStringLiteral("About Vantorix"));
    EXPECT_EQ(a.size, QSize(366, 205));
    EXPECT_EQ(a.text, about.Label2.caption);
    EXPECT_FALSE(about.visible);
    EXPECT_EQ(shell.viewOf(about), nullptr);

    frmUsage usage(app);
    usage.Form_Load();
    usage.visible = true;
    const SeenDialog u = ShowModalAndHide(shell, usage, QStringLiteral("Label1"));
    EXPECT_TRUE(u.shown);
    EXPECT_EQ(u.title, QStringLiteral("How to Use Vantorix"));
    EXPECT_EQ(u.size, QSize(550, 339));
    // Paragraphs are separated by CR LF pairs in the core; the label breaks lines at LF.
    QString paragraphs = usage.Label1.caption;
    paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(u.text, paragraphs);
    EXPECT_TRUE(u.text.endsWith(QStringLiteral("be ignored.")));
}

TEST(QtShellViews, SplashShowsTheTopLeftOfItsPictureUntilHidden) {
    ProgramFolder folder;
    QtShell shell;
    AppState app(shell, folder.path);
    frmSplash splash(app);
    splash.Form_Load();
    // A picture larger than the window: the window shows its top-left part, unscaled.
    splash.imgSplash = MakeSheet(5, 400, 200);
    shell.showModeless(splash);

    QWidget* view = shell.viewOf(splash);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_EQ(view->size(), QSize(327, 117));
    const QImage shot = view->grab().toImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(100, 50), QPoint(326, 116)})
        EXPECT_EQ(shot.pixel(p) | 0xff000000u, splash.imgSplash.pixel(p)) << p.x() << ", " << p.y();

    shell.hideWindow(splash);
    EXPECT_EQ(shell.viewOf(splash), nullptr);
    EXPECT_FALSE(view->isVisible());
}

TEST(QtShellViews, BusyWindowShowsWorkingOverTheMainWindow) {
    ProgramFolder folder;
    QtShell shell;
    AppState app(shell, folder.path);
    QWidget main;
    main.resize(678, 398);
    main.show();
    shell.setMainWindow(&main);

    frmWorking working(app);
    working.Form_Load();
    shell.showModeless(working);
    QWidget* view = shell.viewOf(working);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(192, 71));
    EXPECT_EQ(view->parentWidget(), &main);
    auto* label = view->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Working...."));
    shell.hideWindow(working);
    EXPECT_EQ(shell.viewOf(working), nullptr);
}

// A set name of 255 characters has no place to break a line: every box that shows it still
// fits the screen, wrapping the name, while the text it stands for (and copies with Ctrl+C) is
// the caller's, character for character.
TEST(QtShellBoxes, LongNamesWrapInsideTheScreen) {
    QtShell shell;
    // 255 characters: letters, and letters with a combining accent (two code units each).
    QString name(201, u'N');
    for (int i = 0; i < 27; ++i) name += QStringLiteral("e\u0301");
    const QString text = QStringLiteral("Folder [") + name + QStringLiteral("] allready Exists");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GT(QFontMetrics(BaseFont()).horizontalAdvance(name), screen.width());
    // The box's text as a reader sees it: what it draws, without the zero-width breaks.
    auto read = [](QString drawn) { return drawn.remove(QChar(0x200B)); };

    bool sawBox = false;
    WhenOpen<QMessageBox>([&](QMessageBox& box) {
        EXPECT_LE(box.frameGeometry().width(), screen.width());
        // The text's label is wide enough for every piece it cannot break.
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_LE(label->minimumSizeHint().width(), label->width());
        EXPECT_EQ(read(box.text()), text);
        // Lines break inside the name only, never inside a character.
        EXPECT_FALSE(box.text().contains(QStringLiteral("\u200B\u0301")));
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QStringLiteral("---------------------------\nError : Folder Exists\n"
                                 "---------------------------\n") +
                      text + QStringLiteral("\n---------------------------\n"));
        sawBox = true;
        box.done(QMessageBox::Ok);
    });
    shell.msgBox(text, QStringLiteral("Error : Folder Exists"));
    EXPECT_TRUE(sawBox);

    // The input box, with a prompt that names the set.
    const QString prompt = QStringLiteral("Enter A Name for [") + name + u']';
    bool sawInput = false;
    WhenOpen<QInputDialog>([&](QInputDialog& dialog) {
        EXPECT_LE(dialog.frameGeometry().width(), screen.width());
        EXPECT_EQ(read(dialog.labelText()), prompt);
        sawInput = true;
        dialog.reject();
    });
    EXPECT_EQ(shell.inputBox(prompt, QStringLiteral("ShipSet Name")), QString());
    EXPECT_TRUE(sawInput);
}

// The question before unsaved work is lost: the standard Save, Discard and Cancel buttons, Enter
// on Save; Escape and the box's own close button are Cancel.
TEST(QtShellBoxes, SaveDiscardCancelGivesEachButtonsAnswer) {
    QtShell shell;
    const struct {
        const char* name;
        std::function<void(QMessageBox&)> act;
        Answer expected;
    } cases[] = {
        {"Save", [](QMessageBox& b) { b.button(QMessageBox::Save)->click(); }, Answer::Save},
        {"Discard", [](QMessageBox& b) { b.button(QMessageBox::Discard)->click(); },
         Answer::Discard},
        {"Cancel", [](QMessageBox& b) { b.button(QMessageBox::Cancel)->click(); }, Answer::Cancel},
        {"Enter", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); }, Answer::Save},
        {"Escape", [](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Escape); }, Answer::Cancel},
        {"close button", [](QMessageBox& b) { b.close(); }, Answer::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool sawBox = false;
        WhenOpen<QMessageBox>([&](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Vantorix"));
            EXPECT_EQ(box.text(), QStringLiteral("Save the changes?"));
            EXPECT_EQ(box.standardButtons(),
                      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
            EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Save));
            sawBox = true;
            c.act(box);
        });
        EXPECT_EQ(shell.msgBox(QStringLiteral("Save the changes?"), kAppTitle,
                               MsgButtons::SaveDiscardCancel),
                  c.expected);
        EXPECT_TRUE(sawBox);
    }
}

// Ship pictures are scaled by whole factors only: on a double-density surface every pixel
// becomes a 2 x 2 block of exactly its colour.
TEST(PixelBoxScaling, DoubleDensityDrawsEachPixelAsASharpBlock) {
    PixelBox box(0, nullptr);
    box.resize(36, 36);
    const QImage picture = MakeSheet(9).copy(0, 144 * 3, 36, 36);
    box.setImage(picture);

    QImage device(72, 72, QImage::Format_RGB32);
    device.setDevicePixelRatio(2.0);
    device.fill(Qt::red);
    box.render(&device);
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 72; ++x)
            ASSERT_EQ(device.pixel(x, y), picture.pixel(x / 2, y / 2)) << x << ", " << y;
}

}  // namespace
}  // namespace vx::test
