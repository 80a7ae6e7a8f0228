#pragma once

#include "base/AppState.h"
#include "imaging/cDIBSection.h"

#include <cstdint>
#include <vector>

namespace vx {

// The gray test of the colouriser, against the program's GrayThreshold t: true when every
// two of the channels differ by less than t. A threshold of 0 (or below) marks nothing gray,
// 1 only exact grays.
bool IsGray(const AppState& app, int red, int green, int blue);

// The ways Process can run, each giving the same bytes: plain code, SSE2 (five pixels at a
// time) and AVX2 (eight pixels at a time, chosen at run time where the processor has it).
enum class ColourisePath { Plain, Sse2, Avx2 };

// The ways this build can run on this processor, the plain one first and the fastest last.
std::vector<ColourisePath> ColourisePaths();

// Recolours a picture: every pixel that is not gray takes the hue and saturation set here and
// keeps its own lightness; gray pixels (IsGray, read afresh for each Process) are copied.
class cColourise {
public:
    explicit cColourise(const AppState& app);
    cColourise(const cColourise&) = delete;
    cColourise& operator=(const cColourise&) = delete;

    // 0 to 255 as the program sets it; 0 and 255 are magenta, 42.5 red, 85 yellow, 127.5 green,
    // 170 cyan, 212.5 blue.
    int Hue() const { return hue_; }
    void SetHue(int value) { hue_ = value; }
    // 0 to 255; 0 turns recoloured pixels into the gray of their lightness.
    int Saturation() const { return saturation_; }
    void SetSaturation(int value) { saturation_ = value; }

    // Writes the recoloured cSrc into cDst, which has at least cSrc's size (each caller makes
    // it just before with cSrc's Width and Height); both may be the same buffer. Every three
    // bytes of a storage row count as a pixel, so row padding of three bytes is recoloured too
    // (it is black and stays black); other padding of cDst is left alone. Every output byte is
    // what ConvertRGBToHLS, IsGray and ConvertHLSToRGB give for that pixel.
    // Fails with 9, before writing anything, when cDst is smaller than cSrc or either has no
    // pixels; with 6, leaving cDst partly written, when a new channel falls outside 0 to 255,
    // which only Hue or Saturation outside 0 to 255 can cause.
    void Process(const cDIBSection& cSrc, cDIBSection& cDst);

    // The way Process runs: the last of ColourisePaths() unless pinned (tests and the benchmark
    // compare the ways). Pinning a way the processor cannot run is refused with false.
    ColourisePath Path() const { return path_; }
    [[nodiscard]] bool UsePath(ColourisePath path);

private:
    // Works out the new colour of every lightness; true when one of them has a channel
    // outside 0 to 255.
    bool FillColours(float h, float s);
    template <bool kCheckRange>
    void Recolour(const std::uint8_t* src, int srcLine, std::uint8_t* dst, int dstLine, int rows,
                  int places);

    const AppState& app_;
    int hue_ = 0;
    int saturation_ = 0;
    // The new colour of a pixel that is not gray depends on its lightness alone: for each of the
    // lightness values a 24-bit colour can have, the new colour (blue | green << 8 | red << 16),
    // worked out afresh by each Process call.
    std::vector<std::uint32_t> colours_;
    // The same colours by the key of the AVX2 way for large pictures, filled by that way.
    std::vector<std::uint32_t> keyColours_;
    ColourisePath path_;
};

}  // namespace vx
