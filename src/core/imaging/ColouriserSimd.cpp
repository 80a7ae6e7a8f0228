#include "imaging/ColouriserWays.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define VX_CLEAR_UPPER_VECTOR_STATE 1
#define VX_AVX2 1
#define VX_AVX2_FUNCTION __attribute__((target("avx2")))
#endif

// How the vector ways get their speed while every byte stays what the plain way gives:
//
// - Like the plain way they look pixels up in the new colours of the 638 lightness values
//   (ColouriserWays.h), which they work out several values at a time.
// - The gray test needs only max - min: two channels never differ by more.
// - With SSE2 the largest and smallest channel of five pixels at a time come from byte-wise
//   maximum and minimum of the row shifted by one and two bytes; groups that are black or
//   all gray (the background of a ship picture) are written in one store.
// - With AVX2 (chosen at run time) eight pixels are spread to one 32-bit lane each, looked up
//   one by one and blended and packed back in the vector; only all-black groups branch.
//   The colours are worked out four values at a time. Large pictures (RecolourAvx2Keyed) look
//   up a per-call table of 2048 colours indexed by a key computed in the vector, max + min and how
//   far apart the two channels' binary exponents are, which stays in the first-level cache;
//   small ones (RecolourAvx2) use the pair table and the 638 colours, saving the table's fill.

namespace vx {
namespace colouriser {
namespace {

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

// The 24-bit colour of each of a group's pixels repeated over 32 bytes, for runs of black.
std::array<std::uint8_t, 32> Repeated(std::uint32_t colour) {
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t b = 0; b < bytes.size(); ++b)
        bytes[b] = static_cast<std::uint8_t>(colour >> (8 * (b % 3)));
    return bytes;
}

// Saturation 0: every channel of every new colour is the lightness itself.
bool FillGrayColours(Colours& colours) {
    const float* values = Lightnesses().values.data();
    std::uint32_t flags = 0;
    for (std::size_t i = 0; i < kLightnesses; ++i) {
        const std::uint32_t colour = ChannelByte(values[i], Sector::kBlue) |
                                     ChannelByte(values[i], Sector::kGreen) |
                                     ChannelByte(values[i], Sector::kRed);
        colours[i] = colour;
        flags |= colour;
    }
    return (flags & kOutOfRange) != 0;
}

#if defined(__SSE2__)
// The new colours two lightness values at a time, in the double operations and float roundings
// of the conversion; returns how many values it has done and sets outOfRange when one of them
// has a channel outside 0 to 255 (those colours have their top byte set).
std::size_t FillColoursSse2(const float* values, std::size_t count, std::uint32_t* colours, float h,
                            float s, bool& outOfRange) {
    const Sector sector = Sector::Of(h);
    const double ds = s, factor = sector.factor;
    const __m128d one = _mm_set1_pd(1.0), two = _mm_set1_pd(2.0), half = _mm_set1_pd(0.5);
    const __m128d vs = _mm_set1_pd(ds), vFactor = _mm_set1_pd(factor);
    const __m128d scale = _mm_set1_pd(255.0), rounder = _mm_set1_pd(6755399441055744.0);
    const __m128d top = _mm_set1_pd(255.0), bottom = _mm_setzero_pd();
    const __m128i maxCount = _mm_cvtsi32_si128(sector.maxShift);
    const __m128i minCount = _mm_cvtsi32_si128(sector.minShift);
    const __m128i midCount = _mm_cvtsi32_si128(sector.midShift);
    const __m128i marked = _mm_set1_epi32(static_cast<int>(kOutOfRange));
    __m128i marks = _mm_setzero_si128();
    const auto toFloat = [](__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); };
    const auto toByte = [&](__m128d fraction, __m128i shift) {
        const __m128d value = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(fraction, scale), rounder), rounder);
        const __m128d inRange = _mm_and_pd(_mm_cmpge_pd(value, bottom), _mm_cmple_pd(value, top));
        // The two 64-bit lane masks moved to the two low 32-bit lanes, where the bytes are.
        const __m128i wrong =
            _mm_andnot_si128(_mm_shuffle_epi32(_mm_castpd_si128(inRange), 0x08), marked);
        return _mm_or_si128(_mm_sll_epi32(_mm_cvttpd_epi32(_mm_and_pd(value, inRange)), shift),
                            wrong);
    };
    std::size_t i = 0;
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
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(marks, marked), _mm_setzero_si128())) !=
        0xFFFF)
        outOfRange = true;
    return i;
}

// Five pixels (15 bytes) of a row: the 16 bytes from `in` read, and 16 written from `out`, the
// 16th being the next pixel's first, which the next step rewrites.
inline void RecolourFiveSse2(const std::uint8_t* __restrict in, std::uint8_t* __restrict out,
                             __m128i limit, __m128i blackRun,
                             const std::uint16_t* __restrict lightness,
                             const std::uint32_t* __restrict colours) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)) & 0x7FFF) == 0x7FFF) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), blackRun);
        return;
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
        return;
    }
    // 16-bit lanes holding max << 8 | min: pixels 0, 1, 2 in lanes 0, 3, 6 of the low
    // half, pixels 3 and 4 in lanes 1 and 4 of the high half.
    const __m128i low = _mm_unpacklo_epi8(min, max);
    const __m128i high = _mm_unpackhi_epi8(min, max);
    const auto put = [&](int k, int pair) {
        std::uint32_t own = 0;
        std::memcpy(&own, in + 3 * k, 4);
        const std::uint32_t colour = colours[lightness[pair]];
        const std::uint32_t mask = 0u - static_cast<std::uint32_t>((recolour >> (3 * k)) & 1);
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

// Five pixels at a time where the threshold is within a byte, the rest one by one.
void RecolourSse2(const PixelRows& p, const std::uint32_t* __restrict colours) {
    // Locals, not p's fields, which the pixel stores could change as far as the compiler knows.
    const std::uint8_t* source = p.source;
    std::uint8_t* target = p.target;
    const int sourceLine = p.sourceLine, targetLine = p.targetLine;
    const int rows = p.rows, places = p.places, threshold = p.threshold;
    const std::uint16_t* __restrict lightness = Lightnesses().index.data();
    // Everything is gray when the threshold exceeds any difference of bytes; the vector test
    // needs it within a byte.
    const bool vector = threshold <= 255;
    const __m128i limit =
        _mm_set1_epi8(static_cast<char>(static_cast<unsigned char>(std::max(threshold, 0))));
    // Five black pixels become five of black's new colour (black itself in practice).
    const std::uint32_t black = threshold > 0 ? 0u : colours[lightness[0]];
    const std::array<std::uint8_t, 32> blackBytes = Repeated(black);
    const __m128i blackRun = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blackBytes.data()));
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* __restrict in = source + static_cast<std::ptrdiff_t>(y) * sourceLine;
        std::uint8_t* __restrict out = target + static_cast<std::ptrdiff_t>(y) * targetLine;
        int i = 0;
        // A sixth place must exist for the 16th byte of each step.
        for (; vector && i + 6 <= places; i += 5, in += 15, out += 15)
            RecolourFiveSse2(in, out, limit, blackRun, lightness, colours);
        for (; i < places; ++i, in += 3, out += 3)
            RecolourOne<false>(in, out, threshold, lightness, colours);
    }
}
#endif

#if defined(VX_AVX2)
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The new colours four lightness values at a time, in the double operations and float
// roundings of the conversion; returns how many values it has done and sets outOfRange when one
// of them has a channel outside 0 to 255 (those colours have their top byte set). Written
// without lambdas: a lambda would not share the function's instruction set.
VX_AVX2_FUNCTION std::size_t FillColoursAvx2(const float* values, std::size_t count,
                                             std::uint32_t* colours, const Sector& sector,
                                             double ds, bool& outOfRange) {
    const __m256d one = _mm256_set1_pd(1.0), two = _mm256_set1_pd(2.0);
    const __m256d half = _mm256_set1_pd(0.5);
    const __m256d vs = _mm256_set1_pd(ds), vFactor = _mm256_set1_pd(sector.factor);
    const __m256d scale = _mm256_set1_pd(255.0), rounder = _mm256_set1_pd(6755399441055744.0);
    const __m256d top = _mm256_set1_pd(255.0), bottom = _mm256_setzero_pd();
    const __m256d wrong = _mm256_set1_pd(-1.0);
    const __m128i maxCount = _mm_cvtsi32_si128(sector.maxShift);
    const __m128i minCount = _mm_cvtsi32_si128(sector.minShift);
    const __m128i midCount = _mm_cvtsi32_si128(sector.midShift);
    __m128i marks = _mm_setzero_si128();
#define VX_TO_FLOAT(v) _mm256_cvtps_pd(_mm256_cvtpd_ps(v))
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d dl = _mm256_cvtps_pd(_mm_loadu_ps(values + i));
        const __m256d low = VX_TO_FLOAT(_mm256_mul_pd(dl, _mm256_sub_pd(one, vs)));
        const __m256d high =
            VX_TO_FLOAT(_mm256_sub_pd(dl, _mm256_mul_pd(vs, _mm256_sub_pd(one, dl))));
        const __m256d min = _mm256_blendv_pd(high, low, _mm256_cmp_pd(dl, half, _CMP_LE_OQ));
        const __m256d max = VX_TO_FLOAT(_mm256_sub_pd(_mm256_mul_pd(two, dl), min));
        const __m256d mid =
            VX_TO_FLOAT(_mm256_add_pd(min, _mm256_mul_pd(vFactor, _mm256_sub_pd(max, min))));
        __m128i colour = _mm_setzero_si128();
        const __m256d fractions[3] = {max, min, mid};
        const __m128i counts[3] = {maxCount, minCount, midCount};
        for (int c = 0; c < 3; ++c) {
            const __m256d value =
                _mm256_sub_pd(_mm256_add_pd(_mm256_mul_pd(fractions[c], scale), rounder), rounder);
            const __m256d inRange = _mm256_and_pd(_mm256_cmp_pd(value, bottom, _CMP_GE_OQ),
                                                  _mm256_cmp_pd(value, top, _CMP_LE_OQ));
            const __m128i bytes = _mm256_cvttpd_epi32(_mm256_blendv_pd(wrong, value, inRange));
            colour = _mm_or_si128(colour, _mm_sll_epi32(bytes, counts[c]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colours + i), colour);
        marks = _mm_or_si128(marks, colour);
    }
#undef VX_TO_FLOAT
    if (!_mm_testz_si128(marks, _mm_set1_epi32(static_cast<int>(kOutOfRange)))) outOfRange = true;
    return i;
}

// The start of every step of the AVX2 ways: eight pixels (24 bytes) read as two overlapping
// 16-byte halves and spread to a 32-bit lane a pixel, except that a group of eight black pixels
// is written at once as eight of black's new colour.
struct Avx2Groups {
    __m128i blackLow, blackHigh;
    __m256i spread;

    VX_AVX2_FUNCTION explicit Avx2Groups(std::uint32_t black) {
        const std::array<std::uint8_t, 32> bytes = Repeated(black);
        blackLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
        blackHigh = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes.data() + 16));
        // Bytes 0 to 15 in the low half and 8 to 23 in the high half.
        spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 4, 5, 6, -1,
                                  7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
    }

    // False, with `out` written, for a black group; otherwise the group's pixels, a lane each.
    VX_AVX2_FUNCTION __attribute__((always_inline)) bool load(const std::uint8_t* in,
                                                              std::uint8_t* out,
                                                              __m256i& pixels) const {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
        const __m128i both = _mm_or_si128(first, second);
        if (_mm_testz_si128(both, both)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), blackLow);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), blackHigh);
            return false;
        }
        pixels = _mm256_shuffle_epi8(
            _mm256_inserti128_si256(_mm256_castsi128_si256(first), second, 1), spread);
        return true;
    }
};

// Eight pixels (24 bytes) a step, one 32-bit lane a pixel. Only a group of eight black pixels
// takes its own branch (long runs of black are the background of a ship picture, so the branch
// is well predicted); every other group is looked up and blended with its own colours without
// branching, because on a ship's edges whether a group is gray, coloured or mixed follows no
// pattern and mispredicted branches cost more than the lookups they would save. The lookups
// stay plain loads: on the processors measured, gathers cost more than the loads they
// replace. Each step reads and writes exactly 24 bytes.
VX_AVX2_FUNCTION void RecolourAvx2(const std::uint8_t* src, int srcLine, std::uint8_t* dst,
                                   int dstLine, int rows, int places, int threshold,
                                   const std::uint16_t* __restrict lightness,
                                   const std::uint32_t* __restrict colours) {
    // Eight black pixels become eight of black's new colour (black itself in practice).
    const Avx2Groups groups(threshold > 0 ? 0u : colours[lightness[0]]);
    // And back: three bytes a lane, twelve a half, then the halves joined.
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i below = _mm256_set1_epi32(threshold - 1);

    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * srcLine;
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstLine;
        int i = 0;
        for (; i + 8 <= places; i += 8, in += 24, out += 24) {
            __m256i pixels;
            if (!groups.load(in, out, pixels)) continue;
            const __m256i g = _mm256_srli_epi32(pixels, 8), r = _mm256_srli_epi32(pixels, 16);
            const __m256i max =
                _mm256_and_si256(_mm256_max_epu8(pixels, _mm256_max_epu8(g, r)), byteMask);
            const __m256i min =
                _mm256_and_si256(_mm256_min_epu8(pixels, _mm256_min_epu8(g, r)), byteMask);
            const __m256i recolour = _mm256_cmpgt_epi32(_mm256_sub_epi32(max, min), below);
            const __m256i pair = _mm256_or_si256(_mm256_slli_epi32(max, 8), min);
            alignas(32) std::uint32_t pairs[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(pairs), pair);
            const auto at = [&](int k) { return static_cast<int>(colours[lightness[pairs[k]]]); };
            const __m256i colour = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_setr_epi32(at(0), at(1), at(2), at(3))),
                _mm_setr_epi32(at(4), at(5), at(6), at(7)), 1);
            const __m256i result = _mm256_permutevar8x32_epi32(
                _mm256_shuffle_epi8(_mm256_blendv_epi8(pixels, colour, recolour), pack), join);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(result));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16),
                             _mm256_extracti128_si256(result, 1));
        }
        for (; i < places; ++i, in += 3, out += 3)
            RecolourOne<false>(in, out, threshold, lightness, colours);
    }
}

// A group of eight pixels between its first half (spread, gray test, key) and its second
// (lookups, blend, store).
struct KeyedGroup {
    __m256i pixels, recolour, key;
    std::uint8_t* out;
};

// The second half: the eight keys go to general registers two at a time, each colour is loaded
// straight into every lane of a vector and blended into its own lane, and the result is
// blended with the pixels' own colours, packed to 24 bytes and stored.
VX_AVX2_FUNCTION inline void FinishKeyed(const KeyedGroup& group,
                                         const std::uint32_t* __restrict keyColours) {
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    const __m128i lower = _mm256_castsi256_si128(group.key);
    const __m128i upper = _mm256_extracti128_si256(group.key, 1);
    const auto k01 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(lower));
    const auto k23 = static_cast<std::uint64_t>(_mm_extract_epi64(lower, 1));
    const auto k45 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(upper));
    const auto k67 = static_cast<std::uint64_t>(_mm_extract_epi64(upper, 1));
#define VX_COLOUR(keys, high) \
    _mm256_set1_epi32(static_cast<int>(keyColours[high ? keys >> 32 : keys & 0xFFFFFFFFu]))
    const __m256i c01 = _mm256_blend_epi32(VX_COLOUR(k01, 0), VX_COLOUR(k01, 1), 0x02);
    const __m256i c23 = _mm256_blend_epi32(VX_COLOUR(k23, 0), VX_COLOUR(k23, 1), 0x08);
    const __m256i c45 = _mm256_blend_epi32(VX_COLOUR(k45, 0), VX_COLOUR(k45, 1), 0x20);
    const __m256i c67 = _mm256_blend_epi32(VX_COLOUR(k67, 0), VX_COLOUR(k67, 1), 0x80);
#undef VX_COLOUR
    const __m256i colour = _mm256_blend_epi32(_mm256_blend_epi32(c01, c23, 0x0C),
                                              _mm256_blend_epi32(c45, c67, 0xC0), 0xF0);
    const __m256i result = _mm256_permutevar8x32_epi32(
        _mm256_shuffle_epi8(_mm256_blendv_epi8(group.pixels, colour, group.recolour), pack), join);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(group.out), _mm256_castsi256_si128(result));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(group.out + 16),
                     _mm256_extracti128_si256(result, 1));
}

// RecolourAvx2 for large pictures, through keyColours[KeyOf(max, min)] (2048 colours, 8 KB,
// filled by the caller) instead of colours[lightness[max << 8 | min]] (a 128 KB table that
// does not stay in the first-level cache, then a second load). The steps are staggered: each
// group's first half runs before the previous group's second half, so the lookups start from
// keys that are ready instead of waiting at the end of a chain of vector operations. On a
// roll of noise this takes about a fifth less time than RecolourAvx2, on a ship roll about a
// tenth. Measured no better: loading the colours into lanes one by one, gathers, staggering by
// two groups, a separate pass for all lookups, and one 32-byte load a group.
VX_AVX2_FUNCTION void RecolourAvx2Keyed(const std::uint8_t* src, int srcLine, std::uint8_t* dst,
                                        int dstLine, int rows, int places, int threshold,
                                        const std::uint16_t* __restrict lightness,
                                        const std::uint32_t* __restrict colours,
                                        const std::uint32_t* __restrict keyColours) {
    const Avx2Groups groups(threshold > 0 ? 0u : colours[lightness[0]]);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i below = _mm256_set1_epi32(threshold - 1);
    const __m256i farthest = _mm256_set1_epi32(3);

    KeyedGroup pending{};
    bool hasPending = false;
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(y) * srcLine;
        std::uint8_t* out = dst + static_cast<std::ptrdiff_t>(y) * dstLine;
        int i = 0;
        for (; i + 8 <= places; i += 8, in += 24, out += 24) {
            KeyedGroup group;
            if (!groups.load(in, out, group.pixels)) continue;
            const __m256i g = _mm256_srli_epi32(group.pixels, 8);
            const __m256i r = _mm256_srli_epi32(group.pixels, 16);
            const __m256i max =
                _mm256_and_si256(_mm256_max_epu8(group.pixels, _mm256_max_epu8(g, r)), byteMask);
            // The shifted lanes bring in zeros, so the minimum's upper three bytes are zero.
            const __m256i min = _mm256_min_epu8(group.pixels, _mm256_min_epu8(g, r));
            group.recolour = _mm256_cmpgt_epi32(_mm256_sub_epi32(max, min), below);
            const __m256i distance = _mm256_sub_epi32(
                _mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(max)), 23),
                _mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(min)), 23));
            group.key = _mm256_or_si256(_mm256_add_epi32(max, min),
                                        _mm256_slli_epi32(_mm256_min_epu32(distance, farthest), 9));
            group.out = out;
            if (hasPending) FinishKeyed(pending, keyColours);
            pending = group;
            hasPending = true;
        }
        // The last group of a row may still be pending: it writes only its own 24 bytes.
        for (; i < places; ++i, in += 3, out += 3)
            RecolourOne<false>(in, out, threshold, lightness, colours);
    }
    if (hasPending) FinishKeyed(pending, keyColours);
}
#endif

#if defined(VX_AVX2)
// RecolourAvx2Keyed with its key table filled. Kept out of line, so that the small pictures'
// way runs without this function's 8 KB of stack.
__attribute__((noinline)) void RecolourAvx2ByKeys(const PixelRows& p,
                                                  const std::uint16_t* __restrict lightness,
                                                  const std::uint32_t* __restrict colours) {
    const std::uint16_t* byKey = Lightnesses().byKey.data();
    alignas(64) std::array<std::uint32_t, kKeys> keyColours;
    for (std::size_t k = 0; k < kKeys; ++k) keyColours[k] = colours[byKey[k]];
    RecolourAvx2Keyed(p.source, p.sourceLine, p.target, p.targetLine, p.rows, p.places, p.threshold,
                      lightness, colours, keyColours.data());
}

// The AVX2 ways: by keys for large pictures, by pairs for small ones.
void RecolourAvx2Way(const PixelRows& p, const std::uint32_t* __restrict colours) {
    const std::uint16_t* __restrict lightness = Lightnesses().index.data();
    // Filling the key table costs about a microsecond (2048 loads and stores), a third of the
    // 36 x 36 preview's time; from this size on it pays for itself.
    constexpr long kKeyedFrom = 16384;
    if (static_cast<long>(p.rows) * p.places >= kKeyedFrom)
        RecolourAvx2ByKeys(p, lightness, colours);
    else
        RecolourAvx2(p.source, p.sourceLine, p.target, p.targetLine, p.rows, p.places, p.threshold,
                     lightness, colours);
}
#endif

// The new colours the `path` way; true when one has a channel outside 0 to 255.
bool FillColoursByVectors(ColourisePath path, float h, float s, Colours& colours) {
    if (s == 0.0f) return FillGrayColours(colours);
    const float* values = Lightnesses().values.data();
    std::size_t i = 0;
    bool outOfRange = false;
#if defined(VX_AVX2)
    if (path == ColourisePath::Avx2)
        i = FillColoursAvx2(values, kLightnesses, colours.data(), Sector::Of(h), s, outOfRange);
#endif
#if defined(__SSE2__)
    if (path == ColourisePath::Sse2)
        i = FillColoursSse2(values, kLightnesses, colours.data(), h, s, outOfRange);
#endif
    // Whatever the vector loop leaves goes through the conversion itself.
    for (; i < kLightnesses; ++i) {
        colours[i] = ConvertedColour(h, s, values[i]);
        if (colours[i] & kOutOfRange) outOfRange = true;
    }
    return outOfRange;
}

}  // namespace

bool RecolourByVectors(ColourisePath path, const PixelRows& pixels, float h, float s,
                       Colours& colours) {
#if defined(VX_AVX2)
    if (path == ColourisePath::Avx2 && !HasAvx2()) path = ColourisePath::Sse2;
#endif
    ClearUpperVectorState();
    if (FillColoursByVectors(path, h, s, colours)) return false;
#if defined(VX_AVX2)
    if (path == ColourisePath::Avx2) {
        RecolourAvx2Way(pixels, colours.data());
        return true;
    }
#endif
#if defined(__SSE2__)
    if (path == ColourisePath::Sse2) {
        RecolourSse2(pixels, colours.data());
        return true;
    }
#endif
    return false;
}

}  // namespace colouriser

std::vector<ColourisePath> ColourisePaths() {
    std::vector<ColourisePath> paths{ColourisePath::Plain};
#if defined(__SSE2__)
    paths.push_back(ColourisePath::Sse2);
#endif
#if defined(VX_AVX2)
    if (colouriser::HasAvx2()) paths.push_back(ColourisePath::Avx2);
#endif
    return paths;
}

}  // namespace vx
