#pragma once

#include "base/AppState.h"
#include "imaging/PictureBuffer24.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

namespace vx {

// How a picture is recoloured: every pixel that is not gray takes the hue and saturation and
// keeps its own lightness; gray pixels are copied.
struct Colouring {
    // 0 to 255 as the program sets it; 0 and 255 are magenta, 42.5 red, 85 yellow, 127.5 green,
    // 170 cyan, 212.5 blue.
    int hue = 0;
    // 0 to 255; 0 turns recoloured pixels into the gray of their lightness.
    int saturation = 0;
    // The gray test's threshold (IsGray), 0 to 50 as the program sets it.
    int grayThreshold = 0;
};

// A slot's colouring.
Colouring ColouringOf(const SlotRecord& slot);

// The gray test: true when every two of the channels differ by less than `threshold`. A
// threshold of 0 (or below) marks nothing gray, 1 only exact grays.
bool IsGray(int red, int green, int blue, int threshold);

// The ways Recolour can run, each giving the same bytes: plain code (the definition, in
// Colouriser.cpp), SSE2 (five pixels at a time) and AVX2 (eight pixels at a time, chosen at run
// time where the processor has it), both in ColouriserSimd.cpp.
enum class ColourisePath { Plain, Sse2, Avx2 };

// The ways this build can run on this processor, the plain one first and the fastest last.
std::vector<ColourisePath> ColourisePaths();
// The last of them: the way Recolour takes unless told otherwise.
ColourisePath FastestPath();

// Writes `source` recoloured with `colouring` into `target`, which has at least source's size
// (callers make it with source's Width and Height); both may be the same buffer. Every three
// bytes of a storage row count as a pixel, so row padding of three bytes is recoloured too (it
// is black and stays black); other padding of `target` is left alone. Every output byte is what
// ConvertRGBToHLS, IsGray and ConvertHLSToRGB give for that pixel, whichever `path` (one of
// ColourisePaths()) runs. Fails with 9, before writing anything, when target is smaller than
// source or either has no pixels; with 6, leaving target partly written, when a new channel
// falls outside 0 to 255, which only a hue or saturation outside 0 to 255 can cause.
void Recolour(const PictureBuffer24& source, PictureBuffer24& target, const Colouring& colouring,
              ColourisePath path = FastestPath());

// A picture recoloured: its pixels at 24 bits (alpha dropped) through Recolour, as a 32-bit
// picture. A bitmap file of the picture, read back, holds exactly the picture's pixels, so this
// is pixel for pixel what a round trip through such a file would give. Fails with 481 for an
// empty picture and 7 when the buffers cannot be had.
QImage Recolour(const QImage& picture, const Colouring& colouring);

// The bitmap file (as EncodeBitmap writes it) of the picture in the bitmap file `file`, named
// `name`, recoloured. A plain bottom-up 24-bit bitmap (the kind the program writes) goes into
// the buffer row for row, as its rows already have the buffer's layout; any other is decoded
// first (DecodePicture). The result is the same either way. Fails as DecodePicture does, with
// 7 when the buffers cannot be had.
QByteArray RecolourBitmapFile(const QByteArray& file, const QString& name,
                              const Colouring& colouring);

}  // namespace vx
