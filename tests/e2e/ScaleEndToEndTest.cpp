// The real program at the scale factors a desktop may ask for: it draws at a whole factor,
// so that every ship pixel is a square block of equal screen pixels.
#include "EndToEnd.h"

#include <cmath>
#include <string>

namespace vx::e2e {
namespace {

struct ScaleCase {
    const char* desktopFactor;  // QT_SCALE_FACTOR
    const char* screen;
    int drawnAt;  // the whole factor the ships must be drawn at
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.desktopFactor << " on " << c.screen;
}

class Scale : public EndToEnd, public ::testing::WithParamInterface<ScaleCase> {
protected:
    Scale() {
        scaleFactor = QString::fromLatin1(GetParam().desktopFactor);
        screenGeometry = QString::fromLatin1(GetParam().screen);
    }
};

// The picture scaled by a whole factor: each pixel a factor x factor block.
QImage Blocks(const QImage& picture, int factor) {
    return picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// "Factor150On2048": test names may hold letters, digits and underscores only.
std::string CaseName(const ScaleCase& c) {
    return "Factor" + std::to_string(std::lround(std::stod(c.desktopFactor) * 100)) + "On" +
           std::string(c.screen).substr(0, std::string(c.screen).find('x'));
}

TEST_P(Scale, ShipsAreDrawnAtAWholeFactor) {
    const ScaleCase& c = GetParam();
    const QImage screen = screenshot();
    ASSERT_FALSE(screen.isNull());
    screen.save(dir.filePath(QStringLiteral("scale.png")));

    // Every current ship and the first set's ships are on screen exactly as their pictures
    // with each pixel a drawnAt x drawnAt block: no pixel drawn wider or narrower than another.
    const QImage firstSet = setSheet(setNames()[0]);
    std::optional<QPoint> slot0, cell0;
    for (int k = 0; k < 8; ++k) {
        const auto slot = Find(screen, Blocks(vx::Thumbnail(gameSheet(), k), c.drawnAt));
        ASSERT_TRUE(slot) << "current ship " << k << " is not drawn at " << c.drawnAt;
        if (!slot0) slot0 = slot;
        EXPECT_EQ(*slot, *slot0 + QPoint(0, 40 * k) * c.drawnAt) << k;
        const auto cell = Find(screen, Blocks(vx::Thumbnail(firstSet, k), c.drawnAt));
        ASSERT_TRUE(cell) << "collection ship " << k << " is not drawn at " << c.drawnAt;
        if (!cell0) cell0 = cell;
        EXPECT_EQ(*cell, *cell0 + QPoint(40 * k, 0) * c.drawnAt) << k;
    }
    // The whole window is on the screen.
    EXPECT_GE(slot0->x() - 32 * c.drawnAt, 0);
    EXPECT_LE(slot0->x() + (678 - 32) * c.drawnAt, screen.width());
}

INSTANTIATE_TEST_SUITE_P(
    DesktopFactors, Scale,
    ::testing::Values(ScaleCase{"1", "1024x768x24", 1}, ScaleCase{"2", "2048x1536x24", 2},
                      // 1.5 rounds up to 2 where the window then fits, else down to 1.
                      ScaleCase{"1.5", "2048x1536x24", 2}, ScaleCase{"1.5", "1024x768x24", 1}),
    [](const ::testing::TestParamInfo<ScaleCase>& param) { return CaseName(param.param); });

}  // namespace
}  // namespace vx::e2e
