#include "imaging/cColourise.h"

#include "app/Error.h"
#include "imaging/mHLSRGB.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <vector>

namespace vx {
namespace {

constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;

// The lightness of a colour depends only on its largest and smallest channel, though not on
// their sum alone (the channel fractions are rounded to 32-bit floats before they are added):
// 638 different values in all. This table numbers them: index[max << 8 | min].
struct LightnessTable {
    std::array<std::uint16_t, 256 * 256> index{};
    std::vector<float> values;

    LightnessTable() {
        std::map<float, std::uint16_t> numbers;
        for (int max = 0; max < 256; ++max) {
            for (int min = 0; min <= max; ++min) {
                float h = 0, s = 0, l = 0;
                mHLSRGB::ConvertRGBToHLS(max, min, min, h, s, l);
                auto [it, added] = numbers.try_emplace(l, static_cast<std::uint16_t>(values.size()));
                if (added) values.push_back(l);
                index[static_cast<std::size_t>(max << 8 | min)] = it->second;
            }
        }
    }
};

const LightnessTable& Lightnesses() {
    static const LightnessTable table;
    return table;
}

bool WithinThreshold(int red, int green, int blue, int threshold) {
    return std::abs(red - green) < threshold && std::abs(red - blue) < threshold &&
           std::abs(green - blue) < threshold;
}

}  // namespace

cColourise::cColourise(const AppState& app)
    : app_(app), colours_(Lightnesses().values.size(), kUnknown) {}

bool IsGray(const AppState& app, int red, int green, int blue) {
    return WithinThreshold(red, green, blue, app.GrayThreshold);
}

std::uint32_t cColourise::NewColour(int lightnessIndex, float h, float s) {
    int red = 0, green = 0, blue = 0;
    mHLSRGB::ConvertHLSToRGB(h, s, Lightnesses().values[static_cast<std::size_t>(lightnessIndex)],
                             red, green, blue);
    // Each channel becomes a byte: a value outside 0 to 255 is an overflow.
    if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255)
        Raise(err::Overflow);
    const auto colour = static_cast<std::uint32_t>(blue | green << 8 | red << 16);
    colours_[static_cast<std::size_t>(lightnessIndex)] = colour;
    return colour;
}

void cColourise::Process(const cDIBSection& cSrc, cDIBSection& cDst) {
    // Every three bytes of a source row are a pixel place, for as many rows as the source has.
    const int srcLine = cSrc.BytesPerScanLine();
    const int rows = cSrc.Height();
    const int places = srcLine / 3;
    if (places <= 0 || rows <= 0) return;
    const std::uint8_t* src = cSrc.DIBSectionBitsPtr();
    std::uint8_t* dst = cDst.DIBSectionBitsPtr();
    const int dstLine = cDst.BytesPerScanLine();
    // The destination's grid must hold every place; an empty buffer has no grid at all.
    if (!src || !dst || cDst.Height() < rows || dstLine < places * 3) Raise(err::SubscriptOutOfRange);

    const float h = static_cast<float>(hue_ * 6.0 / 255.0 - 1.0);
    const float s = static_cast<float>(saturation_ / 255.0);
    // Two channels differ by at most max - min, so a pixel is gray when max - min < threshold.
    const int threshold = app_.GrayThreshold;
    const std::uint16_t* lightness = Lightnesses().index.data();
    std::fill(colours_.begin(), colours_.end(), kUnknown);

    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * srcLine;
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstLine;
        for (int i = 0; i < places; ++i, in += 3, out += 3) {
            const int blue = in[0], green = in[1], red = in[2];
            const int max = std::max(red, std::max(green, blue));
            const int min = std::min(red, std::min(green, blue));
            if (max - min < threshold) {
                out[0] = static_cast<std::uint8_t>(blue);
                out[1] = static_cast<std::uint8_t>(green);
                out[2] = static_cast<std::uint8_t>(red);
                continue;
            }
            const int index = lightness[max << 8 | min];
            std::uint32_t colour = colours_[static_cast<std::size_t>(index)];
            if (colour == kUnknown) colour = NewColour(index, h, s);
            out[0] = static_cast<std::uint8_t>(colour);
            out[1] = static_cast<std::uint8_t>(colour >> 8);
            out[2] = static_cast<std::uint8_t>(colour >> 16);
        }
    }
}

}  // namespace vx
