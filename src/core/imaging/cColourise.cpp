#include "imaging/cColourise.h"

#include "base/Error.h"
#include "imaging/mHLSRGB.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define VX_CLEAR_UPPER_VECTOR_STATE 1
#endif

// How Process gets its speed while every byte stays what the formulas give:
//
// - A pixel's lightness depends only on its largest and smallest channel, so a fixed table
//   numbers the lightness of every (max, min) pair. For a given hue and saturation the new
//   colour depends on the lightness alone: each call works out the new colour of all 638
//   lightness values once (FillColours) and then looks pixels up.
// - The gray test needs only max - min: two channels never differ by more.
// - On x86 the largest and smallest channel of five pixels at a time come from byte-wise
//   maximum and minimum of the row shifted by one and two bytes; groups that are black or
//   all gray (the background of a ship picture) are written in one store.

namespace vx {
namespace {

// Marks a new colour with a channel outside 0 to 255.
constexpr std::uint32_t kOutOfRange = 0xFF000000u;

// The lightness of a colour depends only on its largest and smallest channel, though not on
// their sum alone (the channel fractions are rounded to 32-bit floats before they are added):
// 638 different values in all. index[max << 8 | min] numbers them.
struct LightnessTable {
    std::array<std::uint16_t, 256 * 256> index{};
    std::vector<float> values;

    static float Lightness(int max, int min) {
        float h = 0, s = 0, l = 0;
        mHLSRGB::ConvertRGBToHLS(max, min, min, h, s, l);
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

// A channel fraction as the byte ConvertHLSToRGB gives, shifted into place, or kOutOfRange.
// Adding and taking away 1.5 * 2^52 rounds to the nearest integer with ties to even, exactly
// as nearbyint does for anything below 2^51; larger values, infinities and NaN come out of
// range either way.
inline std::uint32_t ChannelByte(float fraction, int shift) {
    constexpr double kRounder = 6755399441055744.0;
    const double value = (static_cast<double>(fraction) * 255.0 + kRounder) - kRounder;
    const bool inRange = value >= 0.0 && value <= 255.0;
    const auto byte = static_cast<std::uint32_t>(inRange ? value : 0.0);
    return inRange ? byte << shift : kOutOfRange;
}

// Branch-free: which channel is largest follows no pattern a predictor could learn.
inline unsigned Max2(unsigned a, unsigned b) {
    return a ^ ((a ^ b) & (0u - static_cast<unsigned>(a < b)));
}
inline unsigned Min2(unsigned a, unsigned b) {
    return a ^ ((a ^ b) & (0u - static_cast<unsigned>(b < a)));
}

// Which channel ConvertHLSToRGB gives the largest fraction, the smallest and the one between
// for a hue, and the factor of the one between (Min + factor * span), formed from h in double
// as the conversion does: -h, h, 2 - h, h - 2, 4 - h, h - 4. Negating a product or a
// difference is exact, so Min - (h - 2) * span equals Min + (2 - h) * span to the bit.
struct Sector {
    static constexpr int kBlue = 0, kGreen = 8, kRed = 16;  // bit positions in a colour
    int maxShift, minShift, midShift;
    double factor;

    static Sector Of(float h) {
        const double dh = h;
        if (h < 0.0f) return {kRed, kGreen, kBlue, -dh};
        if (h < 1.0f) return {kRed, kBlue, kGreen, dh};
        if (h < 2.0f) return {kGreen, kBlue, kRed, 2.0 - dh};
        if (h < 3.0f) return {kGreen, kRed, kBlue, dh - 2.0};
        if (h < 4.0f) return {kBlue, kRed, kGreen, 4.0 - dh};
        return {kBlue, kGreen, kRed, dh - 4.0};
    }
};

#if defined(VX_CLEAR_UPPER_VECTOR_STATE)
// Qt's drawing code can return with the upper halves of the 256-bit vector registers in use,
// which makes every later 128-bit vector instruction wait on them (measured: the 36 x 36
// preview takes half as long again right after a QPainter has drawn). Clearing them first
// costs one instruction.
__attribute__((target("avx"))) void ClearUpperHalves() {
    _mm256_zeroupper();
}
void ClearUpperVectorState() {
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx) ClearUpperHalves();
}
#else
void ClearUpperVectorState() {}
#endif

}  // namespace

cColourise::cColourise(const AppState& app) : app_(app), colours_(Lightnesses().values.size(), 0) {}

bool IsGray(const AppState& app, int red, int green, int blue) {
    return WithinThreshold(red, green, blue, app.GrayThreshold);
}

bool cColourise::FillColours(float h, float s) {
    // ConvertHLSToRGB(h, s, l) for every lightness l.
    const LightnessTable& table = Lightnesses();
    const float* values = table.values.data();
    const std::size_t count = colours_.size();
    std::uint32_t* colours = colours_.data();
    std::uint32_t flags = 0;
    if (s == 0.0f) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t colour = ChannelByte(values[i], Sector::kBlue) |
                                         ChannelByte(values[i], Sector::kGreen) |
                                         ChannelByte(values[i], Sector::kRed);
            colours[i] = colour;
            flags |= colour;
        }
        return (flags & kOutOfRange) != 0;
    }

    std::size_t i = 0;
#if defined(__SSE2__)
    // Two values at a time, in the double operations and float roundings of the conversion.
    {
        const Sector sector = Sector::Of(h);
        const double ds = s, factor = sector.factor;
        const __m128d one = _mm_set1_pd(1.0), two = _mm_set1_pd(2.0), half = _mm_set1_pd(0.5);
        const __m128d vs = _mm_set1_pd(ds), vFactor = _mm_set1_pd(factor);
        const __m128d scale = _mm_set1_pd(255.0), rounder = _mm_set1_pd(6755399441055744.0);
        const __m128d top = _mm_set1_pd(255.0), bottom = _mm_setzero_pd();
        const __m128i maxCount = _mm_cvtsi32_si128(sector.maxShift);
        const __m128i minCount = _mm_cvtsi32_si128(sector.minShift);
        const __m128i midCount = _mm_cvtsi32_si128(sector.midShift);
        const __m128i outOfRange = _mm_set1_epi32(static_cast<int>(kOutOfRange));
        __m128i marks = _mm_setzero_si128();
        const auto toFloat = [](__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); };
        const auto toByte = [&](__m128d fraction, __m128i shift) {
            const __m128d value =
                _mm_sub_pd(_mm_add_pd(_mm_mul_pd(fraction, scale), rounder), rounder);
            const __m128d inRange =
                _mm_and_pd(_mm_cmpge_pd(value, bottom), _mm_cmple_pd(value, top));
            // The two 64-bit lane masks moved to the two low 32-bit lanes, where the bytes are.
            const __m128i wrong =
                _mm_andnot_si128(_mm_shuffle_epi32(_mm_castpd_si128(inRange), 0x08), outOfRange);
            return _mm_or_si128(_mm_sll_epi32(_mm_cvttpd_epi32(_mm_and_pd(value, inRange)), shift),
                                wrong);
        };
        for (; i + 2 <= count; i += 2) {
            const __m128d dl = _mm_cvtps_pd(
                _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + i))));
            const __m128d low = toFloat(_mm_mul_pd(dl, _mm_sub_pd(one, vs)));
            const __m128d high = toFloat(_mm_sub_pd(dl, _mm_mul_pd(vs, _mm_sub_pd(one, dl))));
            const __m128d isLow = _mm_cmple_pd(dl, half);
            const __m128d min = _mm_or_pd(_mm_and_pd(isLow, low), _mm_andnot_pd(isLow, high));
            const __m128d max = toFloat(_mm_sub_pd(_mm_mul_pd(two, dl), min));
            const __m128d mid = toFloat(_mm_add_pd(min, _mm_mul_pd(vFactor, _mm_sub_pd(max, min))));
            const __m128i colour = _mm_or_si128(
                _mm_or_si128(toByte(max, maxCount), toByte(min, minCount)), toByte(mid, midCount));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(colours + i), colour);
            marks = _mm_or_si128(marks, colour);
        }
        if (_mm_movemask_epi8(
                _mm_cmpeq_epi32(_mm_and_si128(marks, outOfRange), _mm_setzero_si128())) != 0xFFFF)
            flags |= kOutOfRange;
    }
#endif
    // Whatever the vector loop leaves (everything, where there is none) goes through the
    // conversion itself.
    for (; i < count; ++i) {
        int red = 0, green = 0, blue = 0;
        try {
            mHLSRGB::ConvertHLSToRGB(h, s, values[i], red, green, blue);
        } catch (const Error&) {
            red = -1;  // beyond 32 bits
        }
        const bool inRange =
            red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255;
        colours[i] =
            inRange ? static_cast<std::uint32_t>(blue | green << 8 | red << 16) : kOutOfRange;
        flags |= colours[i];
    }
    return (flags & kOutOfRange) != 0;
}

template <bool kCheckRange>
void cColourise::Recolour(const std::uint8_t* src, int srcLine, std::uint8_t* dst, int dstLine,
                          int rows, int places) const {
    const int threshold = app_.GrayThreshold;
    const std::uint16_t* __restrict lightness = Lightnesses().index.data();
    const std::uint32_t* __restrict colours = colours_.data();

    // One pixel place: gray pixels (max - min below the threshold) keep their colour.
    const auto one = [&](const std::uint8_t* in, std::uint8_t* out) {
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
    };

#if defined(__SSE2__)
    // Everything is gray when the threshold exceeds any difference of bytes; the vector test
    // below needs it within a byte.
    const bool vector = !kCheckRange && threshold <= 255;
    const __m128i limit =
        _mm_set1_epi8(static_cast<char>(static_cast<unsigned char>(std::max(threshold, 0))));
    // Five black pixels become five of black's new colour (black itself in practice).
    const std::uint32_t black = threshold > 0 ? 0u : colours[lightness[0]];
    std::array<std::uint8_t, 16> blackBytes{};
    for (std::size_t b = 0; b < blackBytes.size(); ++b)
        blackBytes[b] = static_cast<std::uint8_t>(black >> (8 * (b % 3)));
    const __m128i blackRun = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blackBytes.data()));
    const __m128i zero = _mm_setzero_si128();
#endif

    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* __restrict in = src + static_cast<std::ptrdiff_t>(y) * srcLine;
        std::uint8_t* __restrict out = dst + static_cast<std::ptrdiff_t>(y) * dstLine;
        int i = 0;
#if defined(__SSE2__)
        // Five pixels (15 bytes) at a time. Each step reads and writes 16 bytes: the 16th is
        // the next pixel's first, which the next step rewrites, so a sixth place must exist.
        for (; vector && i + 6 <= places; i += 5, in += 15, out += 15) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            if ((_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)) & 0x7FFF) == 0x7FFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), blackRun);
                continue;
            }
            // Byte 3k of max and min holds pixel k's largest and smallest channel.
            const __m128i v1 = _mm_srli_si128(v, 1);
            const __m128i v2 = _mm_srli_si128(v, 2);
            const __m128i max = _mm_max_epu8(v, _mm_max_epu8(v1, v2));
            const __m128i min = _mm_min_epu8(v, _mm_min_epu8(v1, v2));
            const __m128i spread = _mm_subs_epu8(max, min);
            // Bit 3k set: pixel k is not gray (its spread reaches the threshold).
            const int recolour =
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(spread, limit), spread)) & 0x1249;
            if (recolour == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
                continue;
            }
            // 16-bit lanes holding max << 8 | min: pixels 0, 1, 2 in lanes 0, 3, 6 of the low
            // half, pixels 3 and 4 in lanes 1 and 4 of the high half.
            const __m128i low = _mm_unpacklo_epi8(min, max);
            const __m128i high = _mm_unpackhi_epi8(min, max);
            const auto put = [&](int k, int pair) {
                std::uint32_t own = 0;
                std::memcpy(&own, in + 3 * k, 4);
                const std::uint32_t colour = colours[lightness[pair]];
                const std::uint32_t mask =
                    0u - static_cast<std::uint32_t>((recolour >> (3 * k)) & 1);
                const std::uint32_t result = own ^ ((own ^ colour) & mask);
                std::memcpy(out + 3 * k, &result, 4);
            };
            const auto recoloured = [&](int k, int pair) {
                const std::uint32_t colour = colours[lightness[pair]];
                std::memcpy(out + 3 * k, &colour, 4);
            };
            if (recolour == 0x1249) {
                // None of the five is gray.
                recoloured(0, _mm_extract_epi16(low, 0));
                recoloured(1, _mm_extract_epi16(low, 3));
                recoloured(2, _mm_extract_epi16(low, 6));
                recoloured(3, _mm_extract_epi16(high, 1));
                recoloured(4, _mm_extract_epi16(high, 4));
            } else {
                put(0, _mm_extract_epi16(low, 0));
                put(1, _mm_extract_epi16(low, 3));
                put(2, _mm_extract_epi16(low, 6));
                put(3, _mm_extract_epi16(high, 1));
                put(4, _mm_extract_epi16(high, 4));
            }
        }
#endif
        for (; i < places; ++i, in += 3, out += 3) one(in, out);
    }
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
    if (!src || !dst || cDst.Height() < rows || dstLine < places * 3)
        Raise(err::SubscriptOutOfRange);
    // The walk writes a little ahead of where it reads: a buffer recoloured into itself is
    // read from a copy.
    std::vector<std::uint8_t> copy;
    if (&cSrc == &cDst) {
        copy.assign(src, src + cSrc.StorageBytes());
        src = copy.data();
    }

    ClearUpperVectorState();
    const float h = static_cast<float>(hue_ * 6.0 / 255.0 - 1.0);
    const float s = static_cast<float>(saturation_ / 255.0);
    if (FillColours(h, s))
        Recolour<true>(src, srcLine, dst, dstLine, rows, places);
    else
        Recolour<false>(src, srcLine, dst, dstLine, rows, places);
}

}  // namespace vx
