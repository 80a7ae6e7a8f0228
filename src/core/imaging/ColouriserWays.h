#pragma once

// What the plain way of recolouring (Colouriser.cpp) and its vector ways (ColouriserSimd.cpp)
// share: the lightness of every colour numbered in one table, the new colour of each lightness,
// and the recolouring of one pixel. Only the colouriser's own files include this.

#include "base/Error.h"
#include "imaging/Colouriser.h"
#include "imaging/HlsConversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vx::colouriser {

// Keys of LightnessTable::byKey: max + min (up to 510) in bits 0 to 8, the exponent distance
// (up to 3) in bits 9 and 10.
constexpr std::size_t kKeys = 2048;

// The number of lightness values a 24-bit colour can have.
constexpr std::size_t kLightnesses = 638;

// Marks a new colour with a channel outside 0 to 255.
constexpr std::uint32_t kOutOfRange = 0xFF000000u;

// The lightness of a colour depends only on its largest and smallest channel, though not on
// their sum alone (the channel fractions are rounded to 32-bit floats before they are added):
// 638 different values in all. index[max << 8 | min] numbers them.
struct LightnessTable {
    std::array<std::uint16_t, 256 * 256> index{};
    std::vector<float> values;
    // The same numbers by a shorter key: byKey[KeyOf(max, min)] == index[max << 8 | min].
    std::array<std::uint16_t, kKeys> byKey{};

    // The lightness is (float(max / 255) + float(min / 255)) / 2 rounded to a float. The sum of
    // the two channels alone does not settle it: the two fractions' rounding errors add up
    // differently depending on how far apart their binary exponents are. Checked over every
    // pair (the table is built from the lightness itself, and the tests compare every pair):
    // max + min and that distance, counted up to 3, tell all 638 lightnesses apart. The
    // distance is that of the floats' exponent fields, as the vector code reads them (0 has
    // exponent field 0, far below any other, so a pair of min 0 and max above 0 counts 3).
    static std::size_t KeyOf(int max, int min) {
        const auto exponent = [](int channel) {
            const float value = static_cast<float>(channel);
            std::uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            return bits >> 23;
        };
        return static_cast<std::size_t>(max + min) |
               static_cast<std::size_t>(std::min(exponent(max) - exponent(min), 3u)) << 9;
    }

    static float Lightness(int max, int min) {
        float h = 0, s = 0, l = 0;
        hls::ConvertRGBToHLS(max, min, min, h, s, l);
        return l;
    }

    LightnessTable() {
        for (int max = 0; max < 256; ++max)
            for (int min = 0; min <= max; ++min) values.push_back(Lightness(max, min));
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        for (int max = 0; max < 256; ++max)
            for (int min = 0; min <= max; ++min) {
                const auto at = std::lower_bound(values.begin(), values.end(), Lightness(max, min));
                index[static_cast<std::size_t>(max << 8 | min)] =
                    static_cast<std::uint16_t>(at - values.begin());
                byKey[KeyOf(max, min)] = static_cast<std::uint16_t>(at - values.begin());
            }
        // A fact of the conversion (the tests count them too); Colours is sized by it.
        if (values.size() != kLightnesses) std::abort();
    }
};

// The table, made on first use.
const LightnessTable& Lightnesses();

// For a hue and saturation, the new colour of a pixel that is not gray depends on its lightness
// alone: for each lightness (LightnessTable::values), the new colour as blue | green << 8 |
// red << 16, or kOutOfRange.
using Colours = std::array<std::uint32_t, kLightnesses>;

// What one recolouring works on: `rows` rows of `places` pixel places, from `source` (rows
// `sourceLine` bytes apart) to `target` (rows `targetLine` bytes apart), against `threshold`.
struct PixelRows {
    const std::uint8_t* source;
    int sourceLine;
    std::uint8_t* target;
    int targetLine;
    int rows;
    int places;
    int threshold;
};

// Branch-free: which channel is largest follows no pattern a predictor could learn.
inline unsigned Max2(unsigned a, unsigned b) {
    return a ^ ((a ^ b) & (0u - static_cast<unsigned>(a < b)));
}
inline unsigned Min2(unsigned a, unsigned b) {
    return a ^ ((a ^ b) & (0u - static_cast<unsigned>(b < a)));
}

// One pixel place: gray pixels (max - min below the threshold) keep their colour.
template <bool kCheckRange>
inline void RecolourOne(const std::uint8_t* in, std::uint8_t* out, int threshold,
                        const std::uint16_t* lightness, const std::uint32_t* colours) {
    const unsigned blue = in[0], green = in[1], red = in[2];
    const unsigned max = Max2(red, Max2(green, blue));
    const unsigned min = Min2(red, Min2(green, blue));
    const std::uint32_t own = blue | green << 8 | red << 16;
    const std::uint32_t colour = colours[lightness[max << 8 | min]];
    const std::uint32_t recolour =
        0u - static_cast<std::uint32_t>(static_cast<int>(max - min) >= threshold);
    if constexpr (kCheckRange) {
        if (recolour && (colour & kOutOfRange)) Raise(err::Overflow);
    }
    const std::uint32_t result = own ^ ((own ^ colour) & recolour);
    out[0] = static_cast<std::uint8_t>(result);
    out[1] = static_cast<std::uint8_t>(result >> 8);
    out[2] = static_cast<std::uint8_t>(result >> 16);
}

// The vector ways' dispatch: fills `colours` for hue h and saturation s and recolours `pixels`
// the `path` way (Sse2 or Avx2), giving the bytes of the plain way. When a new colour has a
// channel outside 0 to 255 it writes no pixel and returns false: the plain way then raises the
// overflow where it meets such a pixel.
bool RecolourByVectors(ColourisePath path, const PixelRows& pixels, float h, float s,
                       Colours& colours);

// Recolours `pixels` with `colouring` the `path` way (Recolour of two buffers, for rows
// anywhere: a bitmap file's rows into another's).
void RecolourPixelRows(const PixelRows& pixels, const Colouring& colouring, ColourisePath path);

// The new colour ConvertHLSToRGB gives for h, s and lightness l, or kOutOfRange.
std::uint32_t ConvertedColour(float h, float s, float l);

}  // namespace vx::colouriser
