// Recolouring a slot in the real program: a right click on slot 0 opens the hue and
// saturation dialog, the keyboard moves Sat, Enter on OK puts the colouring into the slot;
// pages, a typed number and a held thumb move the preview and the enlarged view.
#include "EndToEnd.h"
#include "QuietShell.h"
#include "base/AppState.h"
#include "base/Shell.h"
#include "imaging/Colouriser.h"
#include "imaging/PictureBuffer24.h"

#include <cstdlib>

namespace vx::e2e {
namespace {

// What the colouriser makes of a picture.
QImage Recoloured(const QImage& picture, int hue, int saturation, int grayDif) {
    PictureBuffer24 source, result;
    source.CreateFromPicture(picture);
    if (!result.Create(source.Width(), source.Height())) return {};
    Recolour(source, result, {hue, saturation, grayDif});
    return result.ToImage();
}

// The lit pixels of a screen area: a bold caption lights more of them.
int LitPixels(const QImage& screen, const QRect& area) {
    int lit = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) lit += qGray(screen.pixel(x, y)) > 0x80;
    return lit;
}

// The name label of slot s, inside the client area.
QRect NameLabel(int s) {
    return {16 + 56 + 2, 16 + 32 + 40 * s + 2, 65 - 4, 17 - 4};
}

class HueSatEndToEnd : public EndToEnd {
protected:
    // A right click on slot 0 of the main window whose client area is at `client`; true once
    // the dialog is on screen with the keyboard.
    bool openOnSlot0(QPoint client) {
        click(client + SlotAt(0) + QPoint(18, 18), 3);
        QByteArray found;
        if (!run(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--sync"),
                  QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                  QStringLiteral("^Hue/Saturation Adjuster$")},
                 &found))
            return false;
        const QString dialog = QString::fromLatin1(found).split(u'\n').first().trimmed();
        return run(QStringLiteral("xdotool"),
                   {QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    }
};

TEST_F(HueSatEndToEnd, RecolouringSlot0WithTheKeyboardShowsItInTheSlotAndBoldsTheLabel) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QImage warbird = vx::Thumbnail(gameSheet(), 0);
    ASSERT_TRUE(ShowsAt(before, *client + SlotAt(0), warbird));
    EXPECT_FALSE(LooksEnabled(before, kSaveButton.translated(*client)));

    ASSERT_TRUE(openOnSlot0(*client)) << "the dialog did not appear";
    const QImage open = screenshot();
    open.save(dir.filePath(QStringLiteral("huesat-open.png")));
    // The result box starts as the gray of each pixel's lightness.
    EXPECT_TRUE(Find(open, Recoloured(warbird, 0, 0, 0)).has_value())
        << "the result box does not show the gray preview";

    // Focus starts on Hue: Tab to Sat, 60 steps right, Tab twice to OK, Enter.
    constexpr int kSat = 60;
    QStringList keys = {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("15"),
                        QStringLiteral("Tab")};
    for (int i = 0; i < kSat; ++i) keys << QStringLiteral("Right");
    ASSERT_TRUE(run(QStringLiteral("xdotool"), keys));
    const QImage moved = screenshot();
    moved.save(dir.filePath(QStringLiteral("huesat-moved.png")));
    const QImage expected = Recoloured(warbird, 0, kSat, 0);
    EXPECT_TRUE(Find(moved, expected).has_value()) << "the result box does not show Sat 60";
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Tab"),
                                                QStringLiteral("Tab"), QStringLiteral("Return")}));

    const QImage after = screenshot();
    after.save(dir.filePath(QStringLiteral("huesat-ok.png")));
    EXPECT_FALSE(run(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                      QStringLiteral("--name"), QStringLiteral("^Hue/Saturation Adjuster$")}))
        << "the dialog is still open";
    EXPECT_TRUE(ShowsAt(after, *client + SlotAt(0), expected))
        << "slot 0 does not show the recoloured ship";
    EXPECT_GT(LitPixels(after, NameLabel(0).translated(*client)),
              LitPixels(before, NameLabel(0).translated(*client)))
        << "the label of slot 0 is not bold";
    EXPECT_EQ(LitPixels(after, NameLabel(1).translated(*client)),
              LitPixels(before, NameLabel(1).translated(*client)));
    EXPECT_TRUE(LooksEnabled(after, kSaveButton.translated(*client)));
    EXPECT_TRUE(LooksEnabled(after, kCancelButton.translated(*client)));
    EXPECT_EQ(vx::LoadPicture(program + QStringLiteral("/temp.dat")), expected);
}

// The 36 x 36 picture on the screen at `at`.
QImage PictureAt(const QImage& screen, QPoint at) {
    return screen.copy(QRect(at, QSize(36, 36)));
}

// Whether the enlarged view at `at` shows `picture`: the middle of each pixel's block, 145
// pixels across for 36, has that pixel's colour.
bool ZoomShows(const QImage& screen, QPoint at, const QImage& picture) {
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) {
            const QPoint middle((2 * x + 1) * 145 / 72, (2 * y + 1) * 145 / 72);
            if ((screen.pixel(at + middle) & 0xFFFFFF) != (picture.pixel(x, y) & 0xFFFFFF))
                return false;
        }
    return true;
}

// The middle of the thumb of the scroll bar whose area is `bar`: the thumb of the focused bar
// is the only bluish part of the stock grays.
std::optional<QPoint> ThumbOf(const QImage& screen, const QRect& bar) {
    const int y = bar.center().y();
    int first = -1, last = -1;
    for (int x = bar.left(); x <= bar.right(); ++x) {
        const QRgb p = screen.pixel(x, y);
        if (qBlue(p) > qRed(p) + 10) {
            if (first < 0) first = x;
            last = x;
        }
    }
    if (first < 0) return std::nullopt;
    return QPoint((first + last) / 2, y);
}

// Page Down on Sat, a number typed into the Hue box, and a drag of Sat's thumb: the result
// box and the enlarged view follow each; the drag writes temp.dat only when it ends.
TEST_F(HueSatEndToEnd, HueSatPagesTypedNumbersAndTheZoomDuringADrag) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QImage warbird = vx::Thumbnail(gameSheet(), 0);
    ASSERT_TRUE(openOnSlot0(*client)) << "the dialog did not appear";
    const auto resultBox = Find(screenshot(), Recoloured(warbird, 0, 0, 0));
    ASSERT_TRUE(resultBox) << "the result box does not show the gray preview";
    const QPoint origin = *resultBox - QPoint(136, 24);  // the dialog's client area
    const QPoint zoom = origin + QPoint(216, 24);
    const QString temp = program + QStringLiteral("/temp.dat");

    // Tab to Sat, three pages: 48.
    ASSERT_TRUE(run(QStringLiteral("xdotool"),
                    {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"),
                     QStringLiteral("Tab"), QStringLiteral("Next"), QStringLiteral("Next"),
                     QStringLiteral("Next")}));
    const QImage paged = screenshot();
    paged.save(dir.filePath(QStringLiteral("huesat-paged.png")));
    EXPECT_TRUE(ShowsAt(paged, *resultBox, Recoloured(warbird, 0, 48, 0)))
        << "three pages do not give Sat 48";
    EXPECT_TRUE(ZoomShows(paged, zoom, Recoloured(warbird, 0, 48, 0)));

    // 170 typed into the Hue box, Enter.
    click(origin + QPoint(168 + 16, 72 + 9));
    ASSERT_TRUE(run(QStringLiteral("xdotool"),
                    {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30"),
                     QStringLiteral("ctrl+a"), QStringLiteral("1"), QStringLiteral("7"),
                     QStringLiteral("0"), QStringLiteral("Return")}));
    const QImage typed = screenshot();
    typed.save(dir.filePath(QStringLiteral("huesat-typed.png")));
    const QImage atTyped = Recoloured(warbird, 170, 48, 0);
    EXPECT_TRUE(ShowsAt(typed, *resultBox, atTyped)) << "the typed hue is not applied";
    EXPECT_TRUE(ZoomShows(typed, zoom, atTyped));
    EXPECT_EQ(vx::LoadPicture(temp), atTyped);

    // The Sat thumb held and moved right: the zoom follows, temp.dat waits for the release.
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Tab"),
                                                QStringLiteral("Home")}));  // Sat at 0
    const QImage focused = screenshot();
    const auto thumb = ThumbOf(focused, QRect(origin + QPoint(40, 96), QSize(121, 17)));
    ASSERT_TRUE(thumb) << "no thumb on Sat";
    QStringList hold = {QStringLiteral("mousemove"), QString::number(thumb->x()),
                        QString::number(thumb->y()), QStringLiteral("mousedown"),
                        QStringLiteral("1")};
    for (int dx = 5; dx <= 40; dx += 5)
        hold << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
             << QString::number(thumb->x() + dx) << QString::number(thumb->y());
    ASSERT_TRUE(run(QStringLiteral("xdotool"), hold));
    const QImage held = screenshot();
    held.save(dir.filePath(QStringLiteral("huesat-held.png")));
    const QImage heldResult = PictureAt(held, *resultBox);
    const QImage fileHeld = vx::LoadPicture(temp);
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QImage released = screenshot();
    released.save(dir.filePath(QStringLiteral("huesat-released.png")));
    EXPECT_TRUE(ZoomShows(focused, zoom, Recoloured(warbird, 170, 0, 0)));
    EXPECT_NE(heldResult, PictureAt(focused, *resultBox)) << "the drag moved nothing";
    EXPECT_TRUE(ZoomShows(held, zoom, heldResult)) << "the zoom does not follow the drag";
    EXPECT_EQ(fileHeld, Recoloured(warbird, 170, 0, 0)) << "temp.dat written during the drag";
    EXPECT_TRUE(ShowsAt(released, *resultBox, heldResult));
    EXPECT_TRUE(ShowsAt(released, *resultBox, vx::LoadPicture(temp)))
        << "the release does not write temp.dat";

    // Escape: the slot stays as it was.
    ASSERT_TRUE(run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}));
    EXPECT_TRUE(ShowsAt(screenshot(), *client + SlotAt(0), warbird));
}

}  // namespace
}  // namespace vx::e2e
