#include "Fixtures.h"
#include "base/Pictures.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// A button's picture is drawn over the button's face: the icon's transparent pixels must stay
// transparent, or every button shows a black square round its picture.
TEST(IconPicture, TransparentPixelsStayTransparentOpaqueOnesKeepTheirColour) {
    ProgramFolder folder;
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    icon.setPixel(5, 7, qRgb(0, 160, 0));
    const QString path = folder.file(QStringLiteral("UpA.ico"));
    ASSERT_TRUE(icon.save(path, "ICO"));

    const QImage loaded = LoadPicture(path);
    ASSERT_EQ(loaded.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(loaded.pixel(0, 0)), 0);
    EXPECT_EQ(loaded.pixel(5, 7), qRgb(0, 160, 0));
}

TEST(IconPicture, ShipPicturesStayOpaque) {
    ProgramFolder folder;
    const QString path = folder.file(QStringLiteral("ships.bm2"));
    WriteBitmap(path, MakeSheet(3));
    const QImage loaded = LoadPicture(path);
    EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
    EXPECT_EQ(loaded.pixel(40, 150), SheetPixel(3, 40, 150));
}

}  // namespace
}  // namespace vx::test
