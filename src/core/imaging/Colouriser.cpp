#include "imaging/Colouriser.h"

#include "base/BitmapCodec.h"
#include "base/Error.h"
#include "base/Pictures.h"
#include "imaging/ColouriserWays.h"
#include "imaging/HlsConversion.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

// The definition of recolouring, one pixel at a time: a pixel's lightness depends only on its
// largest and smallest channel, so a fixed table numbers the lightness of every (max, min)
// pair, and for a given hue and saturation the new colour depends on the lightness alone. Each
// call works out the new colour of all 638 lightness values once through the conversion itself
// (FillColours) and then looks pixels up. The vector ways (ColouriserSimd.cpp) give the same
// bytes faster.

namespace vx {
namespace colouriser {

const LightnessTable& Lightnesses() {
    static const LightnessTable table;
    return table;
}

std::uint32_t ConvertedColour(float h, float s, float l) {
    int red = 0, green = 0, blue = 0;
    try {
        hls::ConvertHLSToRGB(h, s, l, red, green, blue);
    } catch (const Error&) {
        return kOutOfRange;  // beyond 32 bits
    }
    const bool inRange =
        red >= 0 && red <= 255 && green >= 0 && green <= 255 && blue >= 0 && blue <= 255;
    return inRange ? static_cast<std::uint32_t>(blue | green << 8 | red << 16) : kOutOfRange;
}

namespace {

// ConvertHLSToRGB(h, s, l) for every lightness l; true when one of them has a channel outside
// 0 to 255.
bool FillColours(float h, float s, Colours& colours) {
    const std::vector<float>& values = Lightnesses().values;
    std::uint32_t flags = 0;
    for (std::size_t i = 0; i < kLightnesses; ++i) {
        colours[i] = ConvertedColour(h, s, values[i]);
        flags |= colours[i];
    }
    return (flags & kOutOfRange) != 0;
}

template <bool kCheckRange>
void RecolourRows(const PixelRows& p, const Colours& colours) {
    // Locals, not p's fields: the pixel stores could otherwise change them as far as the
    // compiler knows, and it would read them again for every pixel.
    const std::uint8_t* source = p.source;
    std::uint8_t* target = p.target;
    const int sourceLine = p.sourceLine, targetLine = p.targetLine;
    const int rows = p.rows, places = p.places, threshold = p.threshold;
    const std::uint16_t* __restrict lightness = Lightnesses().index.data();
    const std::uint32_t* __restrict colour = colours.data();
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* __restrict in = source + static_cast<std::ptrdiff_t>(y) * sourceLine;
        std::uint8_t* __restrict out = target + static_cast<std::ptrdiff_t>(y) * targetLine;
        for (int i = 0; i < places; ++i, in += 3, out += 3)
            RecolourOne<kCheckRange>(in, out, threshold, lightness, colour);
    }
}

}  // namespace
}  // namespace colouriser

Colouring ColouringOf(const SlotRecord& slot) {
    return {slot.hue, slot.saturation, slot.grayDif};
}

bool IsGray(int red, int green, int blue, int threshold) {
    return std::abs(red - green) < threshold && std::abs(red - blue) < threshold &&
           std::abs(green - blue) < threshold;
}

ColourisePath FastestPath() {
    static const ColourisePath fastest = ColourisePaths().back();
    return fastest;
}

void Recolour(const PictureBuffer24& source, PictureBuffer24& target, const Colouring& colouring,
              ColourisePath path) {
    using namespace colouriser;
    // Every three bytes of a source row are a pixel place, for as many rows as the source has.
    const int sourceLine = source.BytesPerScanLine();
    const int rows = source.Height();
    const int places = sourceLine / 3;
    if (places <= 0 || rows <= 0) return;
    const std::uint8_t* from = source.Bits();
    std::uint8_t* to = target.Bits();
    const int targetLine = target.BytesPerScanLine();
    // The target's grid must hold every place; an empty buffer has no grid at all.
    if (!from || !to || target.Height() < rows || targetLine < places * 3)
        Raise(err::SubscriptOutOfRange);
    // The vector ways write a little ahead of where they read: a buffer recoloured into itself
    // is read from a copy.
    std::vector<std::uint8_t> copy;
    if (&source == &target) {
        copy.assign(from, from + source.StorageBytes());
        from = copy.data();
    }

    RecolourPixelRows({from, sourceLine, to, targetLine, rows, places, colouring.grayThreshold},
                      colouring, path);
}

namespace colouriser {

void RecolourPixelRows(const PixelRows& pixels, const Colouring& colouring, ColourisePath path) {
    const float h = static_cast<float>(colouring.hue * 6.0 / 255.0 - 1.0);
    const float s = static_cast<float>(colouring.saturation / 255.0);
    // Aligned, so that the vector ways' stores of four colours never straddle a cache line.
    alignas(64) Colours colours;
    if (path != ColourisePath::Plain && RecolourByVectors(path, pixels, h, s, colours)) return;
    if (FillColours(h, s, colours))
        RecolourRows<true>(pixels, colours);
    else
        RecolourRows<false>(pixels, colours);
}

}  // namespace colouriser

namespace {

constexpr int kOutOfMemory = 7;

// `source` recoloured into a new buffer of its size.
PictureBuffer24 Recoloured(const PictureBuffer24& source, const Colouring& colouring) {
    PictureBuffer24 result;
    if (!result.Create(source.Width(), source.Height())) Raise(kOutOfMemory);
    Recolour(source, result, colouring);
    return result;
}

}  // namespace

QImage Recolour(const QImage& picture, const Colouring& colouring) {
    if (picture.isNull()) Raise(err::InvalidPicture);
    PictureBuffer24 source;
    source.CreateFromPicture(picture);
    if (source.IsEmpty()) Raise(kOutOfMemory);
    QImage recoloured = Recoloured(source, colouring).ToImage();
    if (recoloured.isNull()) Raise(kOutOfMemory);
    return recoloured;
}

QByteArray RecolourBitmapFile(const QByteArray& file, const QString& name,
                              const Colouring& colouring) {
    PictureBuffer24 source;
    if (const std::optional<PlainBitmapRows> rows = FindPlainBitmapRows(file)) {
        // The rows go recoloured straight into the new file, whose rows have their layout;
        // the padding at their ends stays zero.
        QByteArray recoloured = Bitmap24File(rows->width, rows->height, {});
        const qsizetype at = recoloured.size();
        try {
            recoloured.resize(at + rows->rowBytes * rows->height, '\0');
        } catch (const std::bad_alloc&) {
            Raise(kOutOfMemory);
        }
        const auto line = static_cast<int>(rows->rowBytes);
        colouriser::RecolourPixelRows(
            {reinterpret_cast<const std::uint8_t*>(file.constData() + rows->offset), line,
             reinterpret_cast<std::uint8_t*>(recoloured.data() + at), line, rows->height, line / 3,
             colouring.grayThreshold},
            colouring, FastestPath());
        return recoloured;
    } else {
        const QImage picture = DecodePicture(file, name);
        if (picture.isNull()) Raise(err::InvalidPicture);
        source.CreateFromPicture(picture);
        if (source.IsEmpty()) Raise(kOutOfMemory);
    }
    return Recoloured(source, colouring).EncodedBitmap();
}

}  // namespace vx
