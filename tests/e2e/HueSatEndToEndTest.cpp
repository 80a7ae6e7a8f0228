// Recolouring a slot in the real program: a right click on slot 0 opens the hue and
// saturation dialog, the keyboard moves Sat, Enter on OK puts the colouring into the slot.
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

TEST_F(EndToEnd, RecolouringSlot0WithTheKeyboardShowsItInTheSlotAndBoldsTheLabel) {
    const QImage before = screenshot();
    const auto client = clientOrigin(before);
    ASSERT_TRUE(client) << "the main window is not on screen";
    const QImage warbird = vx::Thumbnail(gameSheet(), 0);
    ASSERT_TRUE(ShowsAt(before, *client + SlotAt(0), warbird));
    EXPECT_FALSE(LooksEnabled(before, kSaveButton.translated(*client)));

    click(*client + SlotAt(0) + QPoint(18, 18), 3);
    QByteArray found;
    ASSERT_TRUE(
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
             QStringLiteral("--name"), QStringLiteral("^Hue/Saturation Adjuster$")},
            &found))
        << "the dialog did not appear";
    const QString dialog = QString::fromLatin1(found).split(u'\n').first().trimmed();
    ASSERT_TRUE(run(QStringLiteral("xdotool"),
                    {QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog}));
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

}  // namespace
}  // namespace vx::e2e
