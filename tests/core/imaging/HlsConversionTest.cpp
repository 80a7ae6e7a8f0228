/*
 * Checks the conversion between byte channels and hue, saturation and lightness in both
 * directions. Tables pin exact floats and integers, since the rounding is part of the contract:
 * fractions become 32-bit floats before they are added, and ties go to the even integer on the way
 * back. One test then sends all 256 * 256 * 256 colours there and back, and others cover overflow
 * and the helpers for the largest and smallest of three.
 */
#include "imaging/HlsConversion.h"

#include "base/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx::test {
namespace {

using namespace hls;

// One row of the forward table: the channels given and the floats expected, compared exactly and
// without a tolerance.
struct HlsCase {
    int red, green, blue;
    float h, s, l;
};

TEST(HlsConversion, ColoursGiveTheirHueSaturationAndLightness) {
    // Hue counts 0 for red, 2 for green and 4 for blue, with magenta at -1. For 200,100,50 the
    // range is 150, so hue is (100 - 50) / 150 = 1/3, saturation 150 / (200 + 50) = 0.6 and
    // lightness 125 / 255. Grays have no range to divide by and give 0 for hue and saturation.
    const HlsCase cases[] = {
        {255, 255, 255, 0.0f, 0.0f, 1.0f},
        {0, 0, 0, 0.0f, 0.0f, 0.0f},
        {128, 128, 128, 0.0f, 0.0f, static_cast<float>(128 / 255.0)},
        {255, 0, 0, 0.0f, 1.0f, 0.5f},
        {0, 255, 0, 2.0f, 1.0f, 0.5f},
        {0, 0, 255, 4.0f, 1.0f, 0.5f},
        {255, 255, 0, 1.0f, 1.0f, 0.5f},
        {255, 0, 255, -1.0f, 1.0f, 0.5f},
        {200, 100, 50, 1.0f / 3.0f, 0.6f, static_cast<float>(125 / 255.0)},
    };
    for (const HlsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.red << "," << c.green << "," << c.blue);
        // 9 is expected in no row, so an output left unwritten fails the comparison.
        float h = 9, s = 9, l = 9;
        ConvertRGBToHLS(c.red, c.green, c.blue, h, s, l);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(l, c.l);
    }
}

TEST(HlsConversion, LightnessComesFromTheFloatFractions) {
    // Fractions are stored as 32-bit floats before they are added, so two colours with the same
    // channel sum can differ in lightness by one step of the float.
    float h = 0, s = 0, lA = 0, lB = 0;
    int differing = 0;
    // Both colours have a largest and smallest channel that add up to max: for 200 these are 200 +
    // 0 and 199 + 1.
    for (int max = 1; max < 256; ++max) {
        ConvertRGBToHLS(max, 0, 0, h, s, lA);
        ConvertRGBToHLS(max - 1, 1, 1, h, s, lB);
        // Each fraction is narrowed to float first, the sum and the halving are done in double,
        // and the result is narrowed once more. Leaving out the inner casts would lose the
        // differences this test looks for.
        const auto expected = [](int hi, int lo) {
            return static_cast<float>((static_cast<double>(static_cast<float>(hi / 255.0)) +
                                       static_cast<double>(static_cast<float>(lo / 255.0))) /
                                      2.0);
        };
        EXPECT_EQ(lA, expected(max, 0));
        EXPECT_EQ(lB, expected(max - 1, 1));
        if (lA != lB) ++differing;
    }
    // Without at least one differing pair the checks above could not tell float fractions from
    // exact ones.
    EXPECT_GT(differing, 0);
}

struct RgbCase {
    float h, s, l;
    int red, green, blue;
};

TEST(HlsConversion, HueSaturationAndLightnessGiveTheirColour) {
    // Hue -1 and hue 5 are the two ends of the circle and both give magenta. With saturation 0 the
    // hue has no effect, as 0 and 3.7 show.
    const RgbCase cases[] = {
        {-1.0f, 1.0f, 0.5f, 255, 0, 255},
        {5.0f, 1.0f, 0.5f, 255, 0, 255},
        {1.0f, 1.0f, 0.5f, 255, 255, 0},
        {3.0f, 1.0f, 0.5f, 0, 255, 255},
        {0.0f, 1.0f, 0.5f, 255, 0, 0},
        {2.0f, 1.0f, 0.5f, 0, 255, 0},
        {4.0f, 1.0f, 0.5f, 0, 0, 255},
        {-0.5f, 1.0f, 0.5f, 255, 0, 128},  // 127.5 goes to the even 128
        {0.0f, 0.0f, 0.5f, 128, 128, 128},
        {3.7f, 0.0f, 0.5f, 128, 128, 128},
        {3.0f, 1.0f, static_cast<float>(125 / 255.0), 0, 250, 250},
        // Ties go to the even integer: 382.5 -> 382, -127.5 -> -128 (reached only outside the
        // usual ranges, where channel fractions can be exact halves).
        {0.0f, 0.0f, 1.5f, 382, 382, 382},
        {0.0f, 0.0f, -0.5f, -128, -128, -128},
        // The product is not rounded to a float first: the float nearest 0.5 / 255 times 255 is
        // 0.50000001, giving 1; as a float the product would be the tie 0.5, giving 0.
        {0.0f, 0.0f, static_cast<float>(0.5 / 255.0), 1, 1, 1},
    };
    for (const RgbCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.l);
        // -1 is not among the expected channels, so an output that is not written shows.
        int red = -1, green = -1, blue = -1;
        ConvertHLSToRGB(c.h, c.s, c.l, red, green, blue);
        EXPECT_EQ(red, c.red);
        EXPECT_EQ(green, c.green);
        EXPECT_EQ(blue, c.blue);
    }
}

TEST(HlsConversion, ChannelsBeyondThirtyTwoBitsOverflow) {
    int red = 0, green = 0, blue = 0;
    try {
        // The huge hue drives a channel beyond a 32-bit integer, which must raise error 6 rather
        // than wrap.
        ConvertHLSToRGB(1e8f, 1.0f, 0.5f, red, green, blue);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 6);
    }
    // An infinite lightness must be refused as well, even with saturation 0, where the hue plays
    // no part.
    EXPECT_THROW(
        ConvertHLSToRGB(0.0f, 0.0f, std::numeric_limits<float>::infinity(), red, green, blue),
        Error);
}

TEST(HlsConversion, EveryColourSurvivesTheRoundTrip) {
    int mismatches = 0;
    for (int red = 0; red < 256; ++red)
        for (int green = 0; green < 256; ++green)
            for (int blue = 0; blue < 256; ++blue) {
                float h = 0, s = 0, l = 0;
                ConvertRGBToHLS(red, green, blue, h, s, l);
                int r = -1, g = -1, b = -1;
                ConvertHLSToRGB(h, s, l, r, g, b);
                if (r != red || g != green || b != blue) {
                    // Describes the first four mismatches and only counts the others.
                    if (++mismatches < 5)
                        ADD_FAILURE() << red << "," << green << "," << blue << " came back as " << r
                                      << "," << g << "," << b;
                }
            }
    EXPECT_EQ(mismatches, 0);
}

TEST(HlsConversion, MaxAndMinOfThree) {
    struct Case {
        float a, b, c, max, min;
    };
    // The first six rows are the orders of 1, 2 and 3; then come ties in each pair of places and
    // of all three, and a row with a negative value and a fraction.
    const Case cases[] = {
        {1, 2, 3, 3, 1}, {3, 2, 1, 3, 1}, {2, 3, 1, 3, 1},         {2, 1, 3, 3, 1},
        {1, 3, 2, 3, 1}, {3, 1, 2, 3, 1}, {2, 2, 2, 2, 2},         {2, 2, 1, 2, 1},
        {1, 2, 2, 2, 1}, {2, 1, 2, 2, 1}, {-1, 0.5f, 0, 0.5f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b << "," << c.c);
        EXPECT_EQ(MaxOfThree(c.a, c.b, c.c), c.max);
        EXPECT_EQ(MinOfThree(c.a, c.b, c.c), c.min);
    }
}

}  // namespace
}  // namespace vx::test
