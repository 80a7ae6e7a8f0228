// The hue and saturation dialog on the desktop: real mouse and key events on its scroll bars,
// the enlarged view's pixels, and the dialog opened from the main window through the Qt shell.
#include "DesktopProgram.h"
#include "Fixtures.h"
#include "base/FileSystem.h"
#include "imaging/PictureBuffer24.h"
#include "imaging/frmHueSat.h"
#include "ui/HueSatView.h"
#include "ui/MainView.h"
#include "ui/QtShell.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vx::test {
namespace {

// Sends synthetic mouse and key events to the dialog's widgets and compares what the widgets show
// with the values and picture in the core dialog, along with the number of bitmap files written.
// The fixture's open() presses a slot, and the shell's onModal hook then runs a HueSatView and
// hands it to the test's callback. The last test uses DesktopProgram instead, where the dialog
// blocks the click, so its steps are queued on timers beforehand. The file counter is shared by
// the fixture's tests and is not reset, so they compare it with a value read earlier.
constexpr int kGameSeed = 4;

// Converting to one fixed format matters because QImage's == also compares the format, and a
// grabbed pixmap may come in another one than the core's pictures.
QImage Shown(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where a part of a scroll bar lies: the thumb, an arrow, the track beside the thumb.
QRect PartOf(QScrollBar* bar, QStyle::SubControl part) {
    // The option is filled by hand because QScrollBar's own initStyleOption is protected. It must
    // mirror the bar's current range, position and steps, or the style would compute the thumb
    // somewhere other than where it is drawn.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    // initFrom does not set this flag. Setting it without looking at the orientation limits the
    // helper to horizontal bars.
    option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// A click in the track beside the thumb: to its right (+1) or left (-1).
void clickTrack(QScrollBar* bar, int side) {
    // The point lies one thumb width from the thumb's centre, so half a thumb width beyond its
    // edge. There must be more free track than that on the chosen side, or the click lands on the
    // arrow.
    const QRect thumb = PartOf(bar, QStyle::SC_ScrollBarSlider);
    QTest::mouseClick(bar, Qt::LeftButton, {}, thumb.center() + QPoint(side * thumb.width(), 0));
}

// Counts the bitmap files the image buffer writes: one for each Change of a scroll bar.
int g_filesWritten = 0;
// Passes the data on unchanged, so the files come out as usual. write() is const, which is why the
// count is kept outside the object.
class CountingWriter : public WriteStep {
public:
    std::int64_t write(QIODevice& file, const char* data, std::int64_t size) const override {
        // A file is recognised by the size of its header, which has to arrive in one write of its
        // own. Writes of other sizes go through uncounted.
        if (size == PictureBuffer24::kFileHeaderBytes) ++g_filesWritten;
        return file.write(data, size);
    }
};

// A started program with a game; a right press on a slot opens the dialog, which a view shows
// while the test acts on it.
class HueSatViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ini naming the game folder has to exist before the program starts. If the start
        // fails, the assertion prints the shell's messages and the test body is skipped.
        folder.writeIni(QFile::encodeName(folder.addGame(kGameSeed)) + "\r\n");
        program = std::make_unique<Program>(folder);
        ASSERT_TRUE(program->start()) << program->shell.texts().join(u'|').toStdString();
    }

    // Opens the dialog for slot s and runs user on it. The hook runs while
    // picThumbCurrent_MouseDown is still on the stack, so user has finished when open() returns.
    // Callbacks here end with Cancel or Escape.
    void open(int s, const std::function<void(frmHueSat&, HueSatView&)>& user) {
        bool opened = false;
        program->shell.onModal = [&](Window& window) {
            auto& dialog = dynamic_cast<frmHueSat&>(window);
            // Set before the view exists, so that changes made through the view are counted.
            dialog.writeStep = &counting;
            HueSatView view(dialog, nullptr);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            // Set only once the view is on screen. Without this flag a dialog that never opened
            // would leave the checks in user unrun and the test passing.
            opened = true;
            user(dialog, view);
        };
        program->main.picThumbCurrent_MouseDown(s, MouseButton::Right);
        // The hook captures locals of this call by reference, so it must not outlive it.
        program->shell.onModal = nullptr;
        EXPECT_TRUE(opened);
    }

    // Reports a missing widget by name but still returns null, because a fatal assertion cannot be
    // used in a function that returns a value. The caller needs its own assertion to stop before
    // using the pointer.
    template <class W>
    static W* find(QWidget& view, const char* name) {
        W* found = view.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Declared before the program, so that the folder is created first and removed only after the
    // program is destroyed.
    ProgramFolder folder;
    std::unique_ptr<Program> program;
    const CountingWriter counting;
};

TEST_F(HueSatViewTest, DraggingTheThumbUpdatesNumbersResultAndZoomAndWritesOnlyAtRelease) {
    open(2, [&](frmHueSat& dialog, HueSatView& view) {
        auto* bar = find<QScrollBar>(view, "scrSat");
        auto* number = find<QLineEdit>(view, "txtSat");
        auto* result = find<PixelBox>(view, "picResult");
        auto* zoom = find<PixelBox>(view, "imgZoom");
        ASSERT_TRUE(bar && number && result && zoom);
        const QImage zoomAtOpen = Shown(zoom);
        // Read after the dialog has opened, so files written while opening do not count towards
        // the drag.
        const int written = g_filesWritten;

        // Grabbing the thumb at its centre leaves the value alone; only the moves that follow
        // change it.
        QPoint at = PartOf(bar, QStyle::SC_ScrollBarSlider).center();
        QTest::mousePress(bar, Qt::LeftButton, {}, at);
        ASSERT_TRUE(bar->isSliderDown());
        QString lastNumber = number->text();
        QImage lastResult = Shown(result);
        for (int step = 0; step < 6; ++step) {
            // Six pixels are enough to change the value at every move. The bar is narrower than
            // the 375 pixel dialog and covers 0 to 255, so a pixel is worth at least 0.68 and a
            // move about 4.
            at += QPoint(6, 0);
            QTest::mouseMove(bar, at);
            SCOPED_TRACE(testing::Message() << "after move " << step << " to x " << at.x());
            EXPECT_NE(number->text(), lastNumber);
            EXPECT_EQ(number->text(), QString::number(dialog.scrSat.value));
            const QImage nowResult = Shown(result);
            EXPECT_NE(nowResult, lastResult);
            // The result box shows the core's picture pixel for pixel, so its grab can be compared
            // directly, while the zoom is compared with the enlarged copy.
            EXPECT_EQ(nowResult, dialog.picResult.image);
            EXPECT_EQ(Shown(zoom), HueSatView::Enlarged(dialog.picResult.image, QSize(145, 145)))
                << "the zoom follows the drag";
            EXPECT_EQ(g_filesWritten, written) << "no Change while the thumb is held";
            lastNumber = number->text();
            lastResult = nowResult;
        }
        // Released where the last move ended, so the release adds no movement and the single write
        // comes from ending the drag.
        QTest::mouseRelease(bar, Qt::LeftButton, {}, at);
        EXPECT_EQ(g_filesWritten, written + 1) << "one Change at the end of the drag";
        EXPECT_GT(dialog.scrSat.value, 0);
        EXPECT_EQ(bar->value(), dialog.scrSat.value);
        EXPECT_NE(Shown(zoom), zoomAtOpen);
        EXPECT_EQ(Shown(zoom), HueSatView::Enlarged(dialog.picResult.image, QSize(145, 145)));
        dialog.cmdCancel_Click();
    });
    EXPECT_TRUE(program->shell.messages.empty());
}

TEST_F(HueSatViewTest, ArrowsTrackKeysAndAStillThumbEachMoveByTheirStep) {
    open(0, [&](frmHueSat& dialog, HueSatView& view) {
        auto* bar = find<QScrollBar>(view, "scrGrayDif");
        auto* number = find<TextLabel>(view, "lblGrayDif");
        ASSERT_TRUE(bar && number);
        struct Case {
            const char* name;
            std::function<void()> act;
            int value;   // what the bar then shows
            int writes;  // Changes it caused
        };
        // The cases form a chain, each starting from the value the one before left, so they cannot
        // be reordered alone. Arrows and arrow keys step by 1 and pages by 5, within 0 to 50: 0,
        // 1, 6, 7, 12, 50, 50, 49, 48, 43, 38, 38. Where the value stays put, at the end or with
        // the thumb pressed in place, no file is written.
        const Case cases[] = {
            {"right arrow",
             [&] {
                 // The part is located when the case runs, not when the table is built, because
                 // the thumb has moved by then.
                 QTest::mouseClick(bar, Qt::LeftButton, {},
                                   PartOf(bar, QStyle::SC_ScrollBarAddLine).center());
             },
             1, 1},
            {"track right of the thumb", [&] { clickTrack(bar, +1); }, 6, 1},
            {"key right", [&] { QTest::keyClick(bar, Qt::Key_Right); }, 7, 1},
            {"key page down", [&] { QTest::keyClick(bar, Qt::Key_PageDown); }, 12, 1},
            {"key end", [&] { QTest::keyClick(bar, Qt::Key_End); }, 50, 1},
            {"key page down at the end", [&] { QTest::keyClick(bar, Qt::Key_PageDown); }, 50, 0},
            {"key left", [&] { QTest::keyClick(bar, Qt::Key_Left); }, 49, 1},
            {"left arrow",
             [&] {
                 QTest::mouseClick(bar, Qt::LeftButton, {},
                                   PartOf(bar, QStyle::SC_ScrollBarSubLine).center());
             },
             48, 1},
            {"key page up", [&] { QTest::keyClick(bar, Qt::Key_PageUp); }, 43, 1},
            {"track left of the thumb", [&] { clickTrack(bar, -1); }, 38, 1},
            {"thumb pressed and released in place",
             [&] {
                 QTest::mouseClick(bar, Qt::LeftButton, {},
                                   PartOf(bar, QStyle::SC_ScrollBarSlider).center());
             },
             38, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const int before = g_filesWritten;
            c.act();
            EXPECT_EQ(dialog.scrGrayDif.value, c.value);
            EXPECT_EQ(bar->value(), c.value);
            EXPECT_EQ(number->text(), QString::number(c.value));
            EXPECT_EQ(g_filesWritten - before, c.writes);
        }
        dialog.cmdCancel_Click();
    });
}

// Pages move the 0 to 255 bars by 16, arrows by 1, and the number beside the bar follows.
TEST_F(HueSatViewTest, PagesMoveHueAndSatBySixteen) {
    open(1, [&](frmHueSat& dialog, HueSatView& view) {
        for (const char* name : {"scrHue", "scrSat"}) {
            SCOPED_TRACE(name);
            auto* bar = find<QScrollBar>(view, name);
            // The fourth letter of the bar's name tells the two apart: H in scrHue, S in scrSat.
            auto* number = find<QLineEdit>(view, name[3] == 'H' ? "txtHue" : "txtSat");
            ASSERT_TRUE(bar && number);
            const ScrollBar& core = name[3] == 'H' ? dialog.scrHue : dialog.scrSat;
            // These moves also build on each other from 0. A page that would overshoot stops at
            // the limit: 1 - 16 gives 0 and 254 + 16 gives 255. The value still changes there, so
            // every move in the list writes one file.
            const std::pair<std::function<void()>, int> moves[] = {
                {[&] { QTest::keyClick(bar, Qt::Key_PageDown); }, 16},
                {[&] { clickTrack(bar, +1); }, 32},
                {[&] { QTest::keyClick(bar, Qt::Key_Right); }, 33},
                {[&] { QTest::keyClick(bar, Qt::Key_PageUp); }, 17},
                {[&] { QTest::keyClick(bar, Qt::Key_PageUp); }, 1},
                {[&] { QTest::keyClick(bar, Qt::Key_PageUp); }, 0},
                {[&] { QTest::keyClick(bar, Qt::Key_End); }, 255},
                {[&] { clickTrack(bar, -1); }, 239},
                {[&] { QTest::keyClick(bar, Qt::Key_Left); }, 238},
                {[&] { QTest::keyClick(bar, Qt::Key_PageDown); }, 254},
                {[&] { QTest::keyClick(bar, Qt::Key_PageDown); }, 255},
            };
            for (const auto& [move, value] : moves) {
                const int before = g_filesWritten;
                move();
                EXPECT_EQ(core.value, value);
                EXPECT_EQ(bar->value(), value);
                EXPECT_EQ(number->text(), QString::number(value));
                EXPECT_EQ(g_filesWritten - before, 1);
            }
        }
        dialog.cmdCancel_Click();
    });
}

// A number typed into a box and Enter move the bar as a Change does; text that is no number
// is refused, and the box shows the bar's value again, selected for the next try.
TEST_F(HueSatViewTest, EnterInANumberBoxMovesTheBarOrShowsItsValueAgain) {
    open(4, [&](frmHueSat& dialog, HueSatView& view) {
        auto* bar = find<QScrollBar>(view, "scrSat");
        auto* number = find<QLineEdit>(view, "txtSat");
        auto* zoom = find<PixelBox>(view, "imgZoom");
        auto* ok = find<PictureButton>(view, "cmdOK");
        ASSERT_TRUE(bar && number && zoom && ok);
        EXPECT_FALSE(number->isReadOnly());
        QTest::mouseClick(number, Qt::LeftButton);
        ASSERT_TRUE(number->hasFocus());
        const QImage zoomAtOpen = Shown(zoom);

        struct Case {
            const char* typed;
            int value;   // where the bar then stands
            int writes;  // Changes it caused
        };
        // Each case starts from the bar's last value. Numbers out of range are clamped, so 999
        // gives 255 and -3 gives 0, both as a Change. Text without a number, or an empty box,
        // leaves the value and writes nothing.
        const Case cases[] = {
            {"150", 150, 1}, {"abc", 150, 0}, {"999", 255, 1},
            {"", 255, 0},    {"-3", 0, 1},    {"27", 27, 1},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // Clearing the box first keeps the new text from being added to the old number, and is
            // what produces the empty case.
            number->selectAll();
            QTest::keyClick(number, Qt::Key_Delete);
            const int valueBefore = dialog.scrSat.value;
            const int before = g_filesWritten;
            QTest::keyClicks(number, QString::fromLatin1(c.typed));
            EXPECT_EQ(number->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(dialog.scrSat.value, valueBefore) << "typing alone moves nothing";
            QTest::keyClick(number, Qt::Key_Return);
            EXPECT_EQ(dialog.scrSat.value, c.value);
            EXPECT_EQ(bar->value(), c.value);
            EXPECT_EQ(number->text(), QString::number(c.value));
            EXPECT_EQ(number->selectedText(), number->text());
            EXPECT_TRUE(number->hasFocus());
            EXPECT_EQ(g_filesWritten - before, c.writes);
            // OK depends on the saturation being above 0, so it goes off at -3, which clamps to 0,
            // and comes back at 27.
            EXPECT_EQ(ok->isEnabled(), c.value > 0);
            EXPECT_EQ(Shown(zoom), HueSatView::Enlarged(dialog.picResult.image, QSize(145, 145)));
        }
        EXPECT_NE(Shown(zoom), zoomAtOpen);
        EXPECT_TRUE(dialog.visible) << "Enter in a box is not OK";

        // Typed and left without Enter: the box shows the bar's value again.
        QTest::keyClick(number, Qt::Key_Delete);
        // The last case left its number selected, so the Delete emptied the box. It now reads 90
        // while the bar still stands at 27.
        QTest::keyClicks(number, QStringLiteral("90"));
        const int before = g_filesWritten;
        auto* hue = find<QScrollBar>(view, "scrHue");
        // Clicking the centre of the Hue thumb takes the focus without moving Hue, so a file
        // written here could only come from the abandoned 90.
        QTest::mouseClick(hue, Qt::LeftButton, {},
                          PartOf(hue, QStyle::SC_ScrollBarSlider).center());
        ASSERT_TRUE(hue->hasFocus());
        EXPECT_EQ(dialog.scrSat.value, 27);
        EXPECT_EQ(number->text(), QStringLiteral("27"));
        EXPECT_EQ(g_filesWritten, before);
        dialog.cmdCancel_Click();
    });
    // Cancel leaves the slot's record at its default although the saturation was changed several
    // times.
    EXPECT_EQ(program->app.SlotAssignment[4], SlotRecord{});
}

// Escape with a number typed and not entered closes the dialog as Cancel does: the typing is
// dropped with it, and the view goes while the box still holds it.
TEST_F(HueSatViewTest, EscapeWhileTypingInABoxChangesNothing) {
    const QImage thumbnail = program->main.picThumbCurrent[6].image;
    // Starts at -1, which the counter never is, so the comparison below fails if the callback did
    // not get as far as typing.
    int written = -1;
    open(6, [&](frmHueSat& dialog, HueSatView& view) {
        auto* number = find<QLineEdit>(view, "txtHue");
        ASSERT_NE(number, nullptr);
        QTest::mouseClick(number, Qt::LeftButton);
        QTest::keyClicks(number, QStringLiteral("200"));
        written = g_filesWritten;
        QTest::keyClick(number, Qt::Key_Escape);
        EXPECT_FALSE(dialog.visible);
        EXPECT_EQ(dialog.scrHue.value, 0);
    });
    // Checked after open() has returned and the view is destroyed, so a late Change caused by the
    // box losing focus or going away would be noticed.
    EXPECT_EQ(g_filesWritten, written);
    EXPECT_EQ(program->app.SlotAssignment[6], SlotRecord{});
    EXPECT_EQ(program->main.picThumbCurrent[6].image, thumbnail);
    EXPECT_TRUE(program->shell.messages.empty());
}

// Every pixel of the 36 x 36 picture becomes a block of 4 or 5 pixels of exactly its colour;
// at double density each of those pixels is a 2 x 2 square of device pixels.
TEST_F(HueSatViewTest, TheZoomEnlargesWithoutSmoothingAtAnyDensity) {
    // Neighbours along the first row and column differ, so the blocks can be told apart.
    QImage pattern(36, 36, QImage::Format_RGB32);
    // For example, (0, 0) is (0, 0, 200) in red, green and blue, its right neighbour (6, 90, 196)
    // and the one below (40, 5, 200).
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x)
            pattern.setPixel(x, y, qRgb(6 * x + 40 * (y % 2), 5 * y + 90 * (x % 2), 200 - 4 * x));
    // Put in place before the press, so that the dialog opens on this picture.
    program->main.picThumbCurrent[5].image = pattern;
    open(5, [&](frmHueSat& dialog, HueSatView& view) {
        // With the three bars at their ends, the zoom is checked on a recoloured result and not on
        // the picture as it was put in.
        QTest::keyClick(find<QScrollBar>(view, "scrHue"), Qt::Key_End);
        QTest::keyClick(find<QScrollBar>(view, "scrSat"), Qt::Key_End);
        QTest::keyClick(find<QScrollBar>(view, "scrGrayDif"), Qt::Key_End);
        auto* zoom = find<PixelBox>(view, "imgZoom");
        ASSERT_EQ(zoom->size(), QSize(145, 145));
        const QImage shown = Shown(zoom);
        const QImage& source = dialog.picResult.image;
        ASSERT_EQ(source.size(), QSize(36, 36));

        // Columns and rows of the zoom, cut where the colour of the first row or column
        // steps on to the next source pixel (neighbours differ in this picture).
        auto edges = [&](bool across) {
            // Returns where each block starts, plus 145 as the end of the last, so block i covers
            // starts[i] up to but not including starts[i + 1]. 36 source pixels therefore give 37
            // entries.
            std::vector<int> starts{0};
            int i = 0;
            for (int p = 1; p < 145; ++p) {
                const QRgb seen = across ? shown.pixel(p, 0) : shown.pixel(0, p);
                const QRgb current = across ? source.pixel(i, 0) : source.pixel(0, i);
                // The mask drops the alpha byte, so only the colours are compared.
                if ((seen & 0xffffff) != (current & 0xffffff)) {
                    ++i;
                    starts.push_back(p);
                }
            }
            starts.push_back(145);
            return starts;
        };
        const std::vector<int> xs = edges(true), ys = edges(false);
        ASSERT_EQ(xs.size(), 37u);
        ASSERT_EQ(ys.size(), 37u);
        for (size_t i = 0; i < 36; ++i) {
            // 36 blocks of 4 make 144, one short of 145, so exactly one column and one row are 5
            // wide.
            EXPECT_TRUE(xs[i + 1] - xs[i] == 4 || xs[i + 1] - xs[i] == 5) << "column " << i;
            EXPECT_TRUE(ys[i + 1] - ys[i] == 4 || ys[i + 1] - ys[i] == 5) << "row " << i;
        }
        // The edges alone would not reveal a blended pixel at the start of a block; comparing the
        // whole area does. The fatal assertion stops at the first mismatch instead of reporting up
        // to 21025 of them.
        for (int j = 0; j < 36; ++j)
            for (int i = 0; i < 36; ++i)
                for (int y = ys[j]; y < ys[j + 1]; ++y)
                    for (int x = xs[i]; x < xs[i + 1]; ++x)
                        ASSERT_EQ(shown.pixel(x, y) & 0xffffff, source.pixel(i, j) & 0xffffff)
                            << "zoom pixel " << x << ", " << y;

        // 290 device pixels at ratio 2 are the widget's 145. The red fill makes a part left
        // unpainted stand out.
        QImage device(290, 290, QImage::Format_RGB32);
        device.setDevicePixelRatio(2.0);
        device.fill(Qt::red);
        zoom->render(&device);
        // Integer division maps device pixels 0 and 1 to zoom pixel 0, 2 and 3 to 1, and so on.
        for (int y = 0; y < 290; ++y)
            for (int x = 0; x < 290; ++x)
                ASSERT_EQ(device.pixel(x, y), shown.pixel(x / 2, y / 2)) << x << ", " << y;
        dialog.cmdCancel_Click();
    });
}

// The real program's way: a right press on the main view's thumbnail, the dialog shown by
// the Qt shell over the main window, the keyboard moving Sat and Enter on OK.
TEST(HueSatViewShell, OpensFromTheThumbnailAndTheKeyboardReachesOK) {
    ProgramFolder folder;
    // Must come before DesktopProgram, whose constructor already loads the main form.
    folder.writeIni(QFile::encodeName(folder.addGame(kGameSeed)) + "\r\n");
    DesktopProgram desktop(folder);
    ASSERT_TRUE(desktop.exposed());
    frmMain& main = desktop.main;
    const AppState& app = desktop.app;
    MainView& view = *desktop.view;
    const QImage thumbnail = main.picThumbCurrent[1].image;

    // While a dialog is open, the click that opened it does not return, so a step that fails to
    // close it would block for good. The timer runs in the dialog's own event loop and repeats
    // every ten seconds, covering each of the dialogs below.
    QTimer safety;  // never hang the suite
    QObject::connect(&safety, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "left open: " << dialog->objectName().toStdString();
            dialog->done(QDialog::Rejected);
        }
    });
    safety.start(10000);

    // Filled in while the dialog is open and checked after it has closed. If the steps never run,
    // shown stays false and the first check fails.
    struct Seen {
        bool shown = false;
        QString title;
        QSize size;
        QPoint centre;
        QString focused;
    } seen;
    // Queued before the click, because the click blocks until the dialog closes. The steps run
    // once the dialog's event loop turns, when it is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<HueSatView*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        seen.shown = dialog->isModal();
        seen.title = dialog->windowTitle();
        seen.size = dialog->size();
        seen.centre = dialog->geometry().center();
        QWidget* focus = dialog->focusWidget();
        seen.focused = focus ? focus->objectName() : QString();
        // The focused widget is looked up for every key, so a key after Tab goes to where Tab led.
        auto key = [&](Qt::Key k) { QTest::keyClick(dialog->focusWidget(), k); };
        key(Qt::Key_Tab);  // to Sat
        // Three steps of 1 from 0 give the saturation of 3 expected in the slot's record.
        for (int i = 0; i < 3; ++i) key(Qt::Key_Right);
        key(Qt::Key_Tab);  // GDif
        key(Qt::Key_Tab);  // OK
        key(Qt::Key_Return);
    });
    QTest::mouseClick(view.findChild<PixelBox*>(QStringLiteral("picThumbCurrent(1)")),
                      Qt::RightButton);

    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Hue/Saturation Adjuster"));
    EXPECT_EQ(seen.size, QSize(375, 182));
    // Two pixels of slack allow for rounding when odd sizes are halved.
    EXPECT_LE((seen.centre - view.geometry().center()).manhattanLength(), 2);
    EXPECT_EQ(seen.focused, QStringLiteral("scrHue"));
    // The fourth value is the saturation just set; the last part of this test stores 1 there in
    // the same way.
    EXPECT_EQ(app.SlotAssignment[1], (SlotRecord{0, -1, 0, 3, 0}));
    EXPECT_NE(main.picThumbCurrent[1].image, thumbnail);
    EXPECT_EQ(Shown(view.findChild<PixelBox*>(QStringLiteral("picThumbCurrent(1)"))),
              main.picThumbCurrent[1].image);
    EXPECT_TRUE(view.findChild<TextLabel*>(QStringLiteral("lblSName(1)"))->font().bold());

    // The close box acts as Cancel.
    const QImage recoloured = main.picThumbCurrent[1].image;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<HueSatView*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Moves the focused bar first, so that closing has a change to discard.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_End);
        dialog->close();
    });
    QTest::mouseClick(view.findChild<PixelBox*>(QStringLiteral("picThumbCurrent(1)")),
                      Qt::RightButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(app.SlotAssignment[1], (SlotRecord{0, -1, 0, 3, 0}));
    EXPECT_EQ(main.picThumbCurrent[1].image, recoloured);

    // So does Escape.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<HueSatView*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_End);
        // Sent to the focused bar and not to the dialog itself, so the key has to find its way up
        // from there.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    });
    QTest::mouseClick(view.findChild<PixelBox*>(QStringLiteral("picThumbCurrent(1)")),
                      Qt::RightButton);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(app.SlotAssignment[1], (SlotRecord{0, -1, 0, 3, 0}));
    EXPECT_EQ(main.picThumbCurrent[1].image, recoloured);

    // Enter on a bar accepts the colour, as OK does; while OK is disabled (no saturation yet)
    // Enter leaves the dialog open.
    bool openAfterFirstEnter = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<HueSatView*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        // Noted before the next keys, because the dialog is meant to be closed by the end of these
        // steps.
        openAfterFirstEnter = dialog->isVisible();
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);    // to Sat
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Right);  // Sat 1
        // The keypad's Enter is a different key code from Return, so both are tried.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    });
    QTest::mouseClick(view.findChild<PixelBox*>(QStringLiteral("picThumbCurrent(1)")),
                      Qt::RightButton);
    EXPECT_TRUE(openAfterFirstEnter);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // One step right gives 1, not 4, although the slot held a saturation of 3: the bars start from
    // 0 at each opening, and accepting replaces the earlier record.
    EXPECT_EQ(app.SlotAssignment[1], (SlotRecord{0, -1, 0, 1, 0}));
    EXPECT_NE(main.picThumbCurrent[1].image, recoloured);
}

}  // namespace
}  // namespace vx::test
