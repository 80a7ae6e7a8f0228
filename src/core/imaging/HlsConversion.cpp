/*
 * Converts colours between red, green, blue and hue, lightness, saturation, keeping no state. One
 * way, the largest and smallest channel fractions give l, and their spread gives s and h. The way
 * back rebuilds those two extremes from l and s, and h decides which channel takes which. Each
 * ToFloat marks a deliberate rounding point: moving one can change the lightness bits that the
 * colouriser's table is built from.
 */
#include "imaging/HlsConversion.h"

#include "base/Error.h"

#include <cmath>

namespace vx::hls {
namespace {

// A channel fraction back to 0 to 255: the product is kept in double and rounded to the
// nearest integer with ties to even (the default rounding mode), then checked to fit 32 bits.
int ToChannel(float fraction) {
    const double value = std::nearbyint(static_cast<double>(fraction) * 255.0);
    // Written as a negated range test so that NaN, which fails both comparisons, raises too. A
    // channel such as 300 or -20 passes: only the cast is guarded here.
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) Raise(err::Overflow);
    return static_cast<int>(value);
}

float ToFloat(double value) {
    return static_cast<float>(value);
}

}  // namespace

float MaxOfThree(float a, float b, float c) {
    if (a > b) return a > c ? a : c;
    return c > b ? c : b;
}

float MinOfThree(float a, float b, float c) {
    if (a < b) return a < c ? a : c;
    return c < b ? c : b;
}

void ConvertRGBToHLS(int red, int green, int blue, float& h, float& s, float& l) {
    const float rR = ToFloat(red / 255.0);
    const float rG = ToFloat(green / 255.0);
    const float rB = ToFloat(blue / 255.0);
    const float max = MaxOfThree(rR, rG, rB);
    const float min = MinOfThree(rR, rG, rB);
    const double dMax = max;
    const double dMin = min;

    l = ToFloat((dMax + dMin) / 2.0);
    // Grays leave early, since delta would be 0 below, as would the divisor of s for black and
    // white.
    if (max == min) {
        s = 0.0f;
        h = 0.0f;
        return;
    }
    if (l <= 0.5f)
        s = ToFloat((dMax - dMin) / (dMax + dMin));
    else
        s = ToFloat((dMax - dMin) / (2.0 - dMax - dMin));

    // The spread is not one of the stored values: it stays in double.
    const double delta = dMax - dMin;
    // Exact comparison works because max is a copy of one fraction. On ties red goes first: yellow
    // (255, 255, 0) gives 1, magenta (255, 0, 255) gives -1.
    if (rR == max)
        h = ToFloat((static_cast<double>(rG) - rB) / delta);
    else if (rG == max)
        h = ToFloat(2.0 + (static_cast<double>(rB) - rR) / delta);
    else
        h = ToFloat(4.0 + (static_cast<double>(rR) - rG) / delta);
}

void ConvertHLSToRGB(float h, float s, float l, int& red, int& green, int& blue) {
    float rR = l;
    float rG = l;
    float rB = l;
    if (s != 0.0f) {
        const double dl = l;
        const double ds = s;
        const float min = l <= 0.5f ? ToFloat(dl * (1.0 - ds)) : ToFloat(dl - ds * (1.0 - dl));
        const float max = ToFloat(2.0 * dl - min);
        const double dMin = min;
        const double span = static_cast<double>(max) - dMin;  // not stored: stays in double
        const double dh = h;
        // Here dh is negative, so subtracting lifts blue: h = -1 gives blue = max.
        if (h < 0.0f) {
            rR = max;
            rG = min;
            rB = ToFloat(dMin - dh * span);
        } else if (h < 1.0f) {
            rR = max;
            rG = ToFloat(dMin + dh * span);
            rB = min;
        } else if (h < 2.0f) {
            rR = ToFloat(dMin - (dh - 2.0) * span);
            rG = max;
            rB = min;
        } else if (h < 3.0f) {
            rR = min;
            rG = max;
            rB = ToFloat(dMin + (dh - 2.0) * span);
        } else if (h < 4.0f) {
            rR = min;
            rG = ToFloat(dMin - (dh - 4.0) * span);
            rB = max;
        } else {
            rR = ToFloat(dMin + (dh - 4.0) * span);
            rG = min;
            rB = max;
        }
    }
    red = ToChannel(rR);
    green = ToChannel(rG);
    blue = ToChannel(rB);
}

}  // namespace vx::hls
