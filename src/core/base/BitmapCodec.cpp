#include "base/BitmapCodec.h"

#include "base/Error.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>

namespace vx {
namespace {

using u64 = std::uint64_t;

[[noreturn]] void Invalid() {
    Raise(err::InvalidPicture);
}

std::uint32_t U32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint32_t U16(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

// One colour channel of a 16- or 32-bit pixel: where its bits are and how to widen them.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    std::array<std::uint8_t, 256> widened{};  // for channels of 8 bits or fewer

    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        bits = std::popcount(m);
        if (bits > 8) return;
        // Repeat the value's bits until 8 are filled: 5-bit 31 becomes 255, 16 becomes 132.
        for (std::uint32_t v = 0; v < (1u << bits); ++v) {
            std::uint32_t out = 0;
            int filled = 0;
            while (filled < 8) {
                out = out << bits | v;
                filled += bits;
            }
            widened[v] = static_cast<std::uint8_t>(out >> (filled - 8));
        }
    }
    std::uint32_t operator()(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel & mask) >> shift;
        return bits > 8 ? v >> (bits - 8) : widened[v];
    }
};

// One run of bits, inside a pixel of `bitCount` bits.
bool IsChannelMask(std::uint32_t mask, unsigned bitCount) {
    if (mask == 0 || (bitCount < 32 && mask >> bitCount != 0)) return false;
    const std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

struct Layout {
    u64 width = 0;
    u64 height = 0;
    bool topDown = false;
    u64 infoSize = 0;
    unsigned bitCount = 0;
    std::uint32_t compression = kRgb;
    u64 pixelsAt = 0;
    u64 stride = 0;  // bytes per uncompressed row
    u64 paletteAt = 0;
    unsigned paletteEntries = 0;  // the entries the depth can use
    unsigned entrySize = 4;
    std::uint32_t masks[3] = {};  // red, green, blue

    bool isRle() const { return compression == kRle8 || compression == kRle4; }
    QSize size() const { return {static_cast<int>(width), static_cast<int>(height)}; }
};

// Reads and checks every header field. `have` bytes of the file are at `d`, the whole file
// being `fileSize` bytes; fields beyond `have` count as missing.
Layout Parse(const unsigned char* d, u64 have, u64 fileSize) {
    auto need = [&](u64 end) {
        if (end > have) Invalid();
    };
    if (fileSize > kMaxPictureFileBytes) Invalid();
    need(18);
    if (d[0] != 'B' || d[1] != 'M') Invalid();
    Layout l;
    const u64 offBits = U32(d + 10);
    const u64 infoSize = U32(d + 14);
    l.infoSize = infoSize;
    std::int64_t width = 0;
    std::int64_t height = 0;
    unsigned planes = 0;
    u64 colorsUsed = 0;
    if (infoSize == 12) {
        need(26);
        width = U16(d + 18);
        height = U16(d + 20);
        planes = U16(d + 22);
        l.bitCount = U16(d + 24);
        l.entrySize = 3;
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 ||
               infoSize == 124) {
        need(54);
        width = static_cast<std::int32_t>(U32(d + 18));
        height = static_cast<std::int32_t>(U32(d + 22));
        planes = U16(d + 26);
        l.bitCount = U16(d + 28);
        l.compression = U32(d + 30);
        colorsUsed = U32(d + 46);
    } else {
        Invalid();
    }
    if (height < 0) {
        l.topDown = true;
        height = -height;  // 64-bit: the lowest 32-bit value negates safely
    }
    const unsigned bits = l.bitCount;
    const bool depthOk =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool compressionOk = l.compression == kRgb || (l.compression == kRle8 && bits == 8) ||
                               (l.compression == kRle4 && bits == 4) ||
                               (l.compression == kBitFields && (bits == 16 || bits == 32));
    if (planes != 1 || !depthOk || !compressionOk || width <= 0 || height <= 0) Invalid();
    if (l.isRle() && l.topDown) Invalid();
    l.width = static_cast<u64>(width);
    l.height = static_cast<u64>(height);
    // Both are below 2^32, so the product cannot wrap.
    if (l.width * l.height > kMaxPictureBytes / 4) Invalid();
    // A file longer than any picture of its size holds something else: refused from its
    // header, before the rest of it is read.
    if (fileSize > MaxBitmapFileBytes(l.width, l.height)) Invalid();

    u64 afterHeader = 14 + infoSize;
    if (l.compression == kBitFields) {
        // Inside the longer headers, right after the 40-byte one otherwise.
        need(66);
        for (int c = 0; c < 3; ++c) {
            l.masks[c] = U32(d + 54 + 4 * c);
            if (!IsChannelMask(l.masks[c], bits)) Invalid();
        }
        if (infoSize == 40) afterHeader += 12;
    } else if (bits == 16) {
        l.masks[0] = 0x7C00;
        l.masks[1] = 0x03E0;
        l.masks[2] = 0x001F;
    } else {
        l.masks[0] = 0xFF0000;
        l.masks[1] = 0x00FF00;
        l.masks[2] = 0x0000FF;
    }
    if (bits <= 8) {
        if (colorsUsed > 256) Invalid();
        const unsigned depthEntries = 1u << bits;
        l.paletteEntries = colorsUsed == 0
                               ? depthEntries
                               : std::min(static_cast<unsigned>(colorsUsed), depthEntries);
        l.paletteAt = afterHeader;
        need(l.paletteAt + u64(l.paletteEntries) * l.entrySize);
    }
    if (offBits < 14 + infoSize || offBits > fileSize) Invalid();
    l.pixelsAt = offBits;
    if (!l.isRle()) {
        l.stride = (l.width * bits + 31) / 32 * 4;
        if (l.stride * l.height > fileSize - offBits) Invalid();
    }
    return l;
}

// Walks an RLE stream code by code, handing every pixel it writes to `put(x, row, index)`
// (rows counted from the bottom); refuses any code that leaves the file or the picture.
template <typename Put>
void WalkRle(const unsigned char* d, u64 pos, u64 end, const Layout& l, Put&& put) {
    const bool four = l.compression == kRle4;
    u64 x = 0;
    u64 y = 0;
    while (pos != end) {  // a stream that stops with the file leaves the rest at entry 0
        if (end - pos < 2) Invalid();
        const unsigned count = d[pos];
        const unsigned value = d[pos + 1];
        pos += 2;
        if (count > 0) {  // a run of one value (RLE4: two alternating values)
            if (y >= l.height || x + count > l.width) Invalid();
            for (unsigned i = 0; i < count; ++i)
                put(x + i, y, four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            x += count;
        } else if (value == 0) {  // end of line
            x = 0;
            if (++y > l.height) Invalid();
        } else if (value == 1) {  // end of picture
            return;
        } else if (value == 2) {  // move right and up
            if (end - pos < 2) Invalid();
            x += d[pos];
            y += d[pos + 1];
            pos += 2;
            if (x > l.width || y > l.height) Invalid();
        } else {  // `value` pixels stored as they are, padded to an even byte count
            const u64 bytes = four ? (value + 1) / 2 : value;
            if (end - pos < bytes || y >= l.height || x + value > l.width) Invalid();
            for (unsigned i = 0; i < value; ++i) {
                const unsigned byte = d[pos + (four ? i / 2 : i)];
                put(x + i, y, four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
            }
            pos += bytes;
            if (bytes % 2 != 0) pos = std::min(pos + 1, end);
            x += value;
        }
    }
}

const unsigned char* Bytes(QByteArrayView file) {
    return reinterpret_cast<const unsigned char*>(file.data());
}

Layout ParseWhole(QByteArrayView file) {
    const u64 size = static_cast<u64>(file.size());
    Layout l = Parse(Bytes(file), size, size);
    if (l.isRle()) WalkRle(Bytes(file), l.pixelsAt, size, l, [](u64, u64, unsigned) {});
    return l;
}

}  // namespace

QSize MeasureBitmap(QByteArrayView file) {
    return ParseWhole(file).size();
}

std::optional<QSize> MeasureBitmapStart(QByteArrayView start, std::uint64_t fileSize) {
    const Layout l =
        Parse(Bytes(start), std::min<u64>(static_cast<u64>(start.size()), fileSize), fileSize);
    if (l.isRle()) return std::nullopt;
    return l.size();
}

namespace {

// Writes the pixels of uncompressed rows, any span of columns at a time; the whole decode and
// the decode of parts share it, so both give the same pixels.
class RowDecoder {
public:
    // `d` holds the file's start, with the palette.
    RowDecoder(const Layout& l, const unsigned char* d)
        : l_(l), red_(l.masks[0]), green_(l.masks[1]), blue_(l.masks[2]) {
        if (l.bitCount <= 8) {
            palette_.fill(qRgb(0, 0, 0));  // indexes past the palette show black
            for (unsigned i = 0; i < l.paletteEntries; ++i) {
                const unsigned char* e = d + l.paletteAt + u64(i) * l.entrySize;
                palette_[i] = qRgb(e[2], e[1], e[0]);
            }
        }
        bgr_ = (l.bitCount == 24 || l.bitCount == 32) && l.masks[0] == 0xFF0000 &&
               l.masks[1] == 0x00FF00 && l.masks[2] == 0x0000FF;
    }

    const std::array<QRgb, 256>& palette() const { return palette_; }

    // Columns x0 to x1 (not included) of the stored row at `row`, to out[0] onwards.
    void operator()(const unsigned char* row, u64 x0, u64 x1, QRgb* out) const {
        const unsigned bits = l_.bitCount;
        if (bits == 8) {
            // One palette index a byte: the common case, without the bit arithmetic below.
            for (u64 x = x0; x < x1; ++x) *out++ = palette_[row[x]];
        } else if (bits < 8) {
            const unsigned perByte = 8 / bits;
            const unsigned low = (1u << bits) - 1;
            for (u64 x = x0; x < x1; ++x) {
                const unsigned byte = row[x / perByte];
                const unsigned shift = 8 - bits * (1 + static_cast<unsigned>(x % perByte));
                *out++ = palette_[(byte >> shift) & low];
            }
        } else if (bgr_) {
            // Whole bytes in blue, green, red order (what the channel masks give for these).
            const u64 bytesPerPixel = bits / 8;
            const unsigned char* p = row + x0 * bytesPerPixel;
            for (u64 x = x0; x < x1; ++x, p += bytesPerPixel) *out++ = qRgb(p[2], p[1], p[0]);
        } else {
            const u64 bytesPerPixel = bits / 8;
            for (u64 x = x0; x < x1; ++x) {
                const unsigned char* p = row + x * bytesPerPixel;
                std::uint32_t pixel = 0;
                if (bytesPerPixel == 2)
                    pixel = U16(p);
                else if (bytesPerPixel == 3)
                    pixel =
                        std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
                else
                    pixel = U32(p);
                *out++ = qRgb(static_cast<int>(red_(pixel)), static_cast<int>(green_(pixel)),
                              static_cast<int>(blue_(pixel)));
            }
        }
    }

private:
    const Layout& l_;
    std::array<QRgb, 256> palette_{};
    Channel red_, green_, blue_;
    bool bgr_ = false;
};

// An RLE picture in full (its stream was checked by ParseWhole).
QImage DecodeRle(QByteArrayView file, const Layout& l, const RowDecoder& rows) {
    QImage image(l.size(), QImage::Format_RGB32);
    if (image.isNull()) Invalid();
    const std::array<QRgb, 256>& palette = rows.palette();
    image.fill(palette[0]);
    const u64 height = l.height;
    WalkRle(Bytes(file), l.pixelsAt, static_cast<u64>(file.size()), l,
            [&](u64 x, u64 y, unsigned index) {
                reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(height - 1 - y)))[x] =
                    palette[index];
            });
    return image;
}

// The stored row that shows picture row `y` (counted from the top), and the other way round.
u64 StoredRow(const Layout& l, u64 y) {
    return l.topDown ? y : l.height - 1 - y;
}

// Decodes the part of each area inside an uncompressed picture; `rowsAt(offset, length)` gives
// the file's bytes from `offset` on, `length` of them (each area's stored rows in one piece).
template <typename RowsAt>
BitmapParts DecodeParts(const Layout& l, const RowDecoder& rows, std::span<const QRect> areas,
                        RowsAt&& rowsAt) {
    BitmapParts out;
    out.size = l.size();
    const QRect whole({0, 0}, out.size);
    for (const QRect& area : areas) {
        const QRect inside = area.intersected(whole);
        BitmapPart& part = out.parts.emplace_back();
        part.area = area;
        part.at = inside.topLeft();
        if (inside.isEmpty()) continue;
        part.pixels = QImage(inside.size(), QImage::Format_RGB32);
        if (part.pixels.isNull()) Invalid();
        const u64 top = static_cast<u64>(inside.top());
        const u64 bottom = static_cast<u64>(inside.bottom());
        const u64 first = std::min(StoredRow(l, top), StoredRow(l, bottom));
        const u64 count = bottom - top + 1;
        const unsigned char* stored = rowsAt(l.pixelsAt + first * l.stride, count * l.stride);
        for (u64 y = top; y <= bottom; ++y)
            rows(stored + (StoredRow(l, y) - first) * l.stride, static_cast<u64>(inside.left()),
                 static_cast<u64>(inside.right()) + 1,
                 reinterpret_cast<QRgb*>(part.pixels.scanLine(static_cast<int>(y - top))));
    }
    return out;
}

}  // namespace

QImage DecodeBitmap(QByteArrayView file) {
    const Layout l = ParseWhole(file);
    const RowDecoder rows(l, Bytes(file));
    if (l.isRle()) return DecodeRle(file, l, rows);
    QImage image(l.size(), QImage::Format_RGB32);
    if (image.isNull()) Invalid();
    for (u64 r = 0; r < l.height; ++r)
        rows(Bytes(file) + l.pixelsAt + r * l.stride, 0, l.width,
             reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(StoredRow(l, r)))));
    return image;
}

BitmapParts DecodeBitmapParts(QByteArrayView file, std::span<const QRect> areas) {
    const Layout l = ParseWhole(file);
    const RowDecoder rows(l, Bytes(file));
    if (l.isRle()) return CutParts(DecodeRle(file, l, rows), areas);
    return DecodeParts(l, rows, areas, [&](u64 offset, u64) { return Bytes(file) + offset; });
}

std::optional<BitmapParts> DecodeBitmapPartsFrom(QByteArrayView start, std::uint64_t fileSize,
                                                 std::span<const QRect> areas,
                                                 const ReadBytes& read) {
    const Layout l =
        Parse(Bytes(start), std::min<u64>(static_cast<u64>(start.size()), fileSize), fileSize);
    if (l.isRle()) return std::nullopt;
    const RowDecoder rows(l, Bytes(start));
    QByteArray span;
    return DecodeParts(l, rows, areas, [&](u64 offset, u64 length) {
        span = read(offset, length);
        // The file was cut short since it was measured.
        if (static_cast<u64>(span.size()) != length) Invalid();
        return reinterpret_cast<const unsigned char*>(span.constData());
    });
}

BitmapParts CutParts(const QImage& whole, std::span<const QRect> areas) {
    BitmapParts out;
    out.size = whole.size();
    for (const QRect& area : areas) {
        const QRect inside = area.intersected(whole.rect());
        BitmapPart& part = out.parts.emplace_back();
        part.area = area;
        part.at = inside.topLeft();
        if (!inside.isEmpty()) part.pixels = whole.copy(inside);
    }
    return out;
}

std::optional<PlainBitmapRows> FindPlainBitmapRows(QByteArrayView file) {
    const u64 size = static_cast<u64>(file.size());
    const Layout l = Parse(Bytes(file), size, size);
    if (l.infoSize != 40 || l.bitCount != 24 || l.compression != kRgb || l.topDown)
        return std::nullopt;
    return PlainBitmapRows{static_cast<int>(l.width), static_cast<int>(l.height),
                           static_cast<qsizetype>(l.pixelsAt), static_cast<qsizetype>(l.stride)};
}

namespace {

void Put16(char* p, std::uint32_t value) {
    p[0] = static_cast<char>(value);
    p[1] = static_cast<char>(value >> 8);
}
void Put32(char* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(value >> (8 * i));
}

}  // namespace

// Pixel arithmetic is 32-bit signed (Checked32): a result that does not fit is an overflow,
// not a wrap.
std::int32_t Bitmap24RowBytes(int width) {
    return Checked32(Checked32(width * 3ll + 3) & ~3ll);
}

std::int32_t Bitmap24StorageBytes(int width, int height) {
    return Checked32(static_cast<long long>(Bitmap24RowBytes(width)) * height);
}

QByteArray Bitmap24Headers(int width, int height, std::uint32_t pixelsAt, QSize pixelsPerMetre) {
    const auto storage = static_cast<std::uint32_t>(Bitmap24StorageBytes(width, height));
    QByteArray headers(54, '\0');
    char* p = headers.data();
    p[0] = 'B';
    p[1] = 'M';
    Put32(p + 2, pixelsAt + storage);
    Put32(p + 10, pixelsAt);
    Put32(p + 14, 40);
    Put32(p + 18, static_cast<std::uint32_t>(width));
    Put32(p + 22, static_cast<std::uint32_t>(height));
    Put16(p + 26, 1);
    Put16(p + 28, 24);
    Put32(p + 34, storage);
    Put32(p + 38, static_cast<std::uint32_t>(pixelsPerMetre.width()));
    Put32(p + 42, static_cast<std::uint32_t>(pixelsPerMetre.height()));
    // Compression and the palette counts stay zero.
    return headers;
}

QByteArray Bitmap24File(int width, int height, QByteArrayView rows) {
    // Qt's writer puts the picture's resolution in the header: that of a picture made anew.
    const QImage made(1, 1, QImage::Format_RGB32);
    QByteArray file =
        Bitmap24Headers(width, height, 54, {made.dotsPerMeterX(), made.dotsPerMeterY()});
    file.append(rows);
    return file;
}

}  // namespace vx
