/*
 * Builds BMP files byte by byte for tests: valid ones in many layouts, and damaged ones made from
 * them. A Header describes the picture, Rows or a hand-written code stream supplies the pixels,
 * and Build joins headers, masks, palette and pixels into one file. SheetLayouts instead lets Qt
 * write a given picture and reorders its rows. MutateBitmap takes a finished file and breaks it at
 * random places, drawing its choices from the caller's generator.
 */
#include "BitmapSamples.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdint>

namespace vx::test {
namespace {

// Keeps the low 16 bits of `v`. Like the two helpers below it does not check the range: the whole
// field must lie inside `b`.
void Put16(QByteArray& b, qsizetype at, std::uint32_t v) {
    qToLittleEndian<quint16>(static_cast<quint16>(v), b.data() + at);
}
void Put32(QByteArray& b, qsizetype at, std::uint32_t v) {
    qToLittleEndian<quint32>(v, b.data() + at);
}
std::uint32_t Get32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// Samples fill this by position, so the order of the members matters. `infoSize` selects the
// header form (12 core, 40 plain, 108 v4, 124 v5), and a negative height means rows stored from
// the top.
struct Header {
    std::uint32_t infoSize = 40;
    std::int32_t width = 5;
    std::int32_t height = 3;
    unsigned bitCount = 24;
    std::uint32_t compression = 0;
    std::array<std::uint32_t, 3> masks{};  // written for bit fields
    unsigned paletteEntries = 0;
};

// File header, information header, masks and a palette of distinct colours, then `pixels`.
QByteArray Build(const Header& h, const QByteArray& pixels) {
    // The core header has 16-bit sizes and palette entries of three bytes, without the fourth,
    // reserved one.
    const bool core = h.infoSize == 12;
    const int entrySize = core ? 3 : 4;
    // Only the 40-byte header has the masks behind it as 12 extra bytes; in the longer headers
    // they are part of the header.
    const int masks = h.compression == 3 && h.infoSize == 40 ? 12 : 0;
    // Where the pixels start. A full 8-bit palette gives 14 + 40 + 0 + 256 * 4 = 1078, or 14 + 12
    // + 256 * 3 = 794 with the core header.
    const int offBits =
        14 + static_cast<int>(h.infoSize) + masks + static_cast<int>(h.paletteEntries) * entrySize;
    QByteArray b(offBits, '\0');
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, static_cast<std::uint32_t>(offBits));
    Put32(b, 14, h.infoSize);
    if (core) {
        Put16(b, 18, static_cast<std::uint32_t>(h.width));
        Put16(b, 20, static_cast<std::uint32_t>(h.height));
        Put16(b, 22, 1);
        Put16(b, 24, h.bitCount);
    } else {
        // A negative height is stored in two's complement: -3 becomes 0xFFFFFFFD.
        Put32(b, 18, static_cast<std::uint32_t>(h.width));
        Put32(b, 22, static_cast<std::uint32_t>(h.height));
        Put16(b, 26, 1);
        Put16(b, 28, h.bitCount);
        Put32(b, 30, h.compression);
        Put32(b, 34, static_cast<std::uint32_t>(pixels.size()));
        Put32(b, 46, h.paletteEntries);
        // Offset 54 is 14 + 40, which holds for both cases: right behind the short header, or at
        // the masks' place inside a longer one.
        if (h.compression == 3)
            for (int c = 0; c < 3; ++c) Put32(b, 54 + 4 * c, h.masks[static_cast<size_t>(c)]);
    }
    // The palette ends where the pixels begin, so counting back from there works for each header
    // form.
    const int paletteAt = offBits - static_cast<int>(h.paletteEntries) * entrySize;
    for (unsigned i = 0; i < h.paletteEntries; ++i) {
        const qsizetype e = paletteAt + static_cast<qsizetype>(i) * entrySize;
        // Blue, green, red, each cut to a byte. Entry 1 is 48, 94, 242; for entry 7 the blue is
        // 270, stored as 14. The odd factors keep the 256 possible entries distinct.
        b[e] = static_cast<char>(i * 37 + 11);
        b[e + 1] = static_cast<char>(i * 91 + 3);
        b[e + 2] = static_cast<char>(255 - i * 13);
    }
    b += pixels;
    // Written last, as the file's size is known only once the pixels are appended.
    Put32(b, 2, static_cast<std::uint32_t>(b.size()));
    return b;
}

// Rows of patterned bytes for an uncompressed picture.
QByteArray Rows(const Header& h) {
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4, so 16 bytes, one of them padding.
    const int stride = (std::abs(h.width) * static_cast<int>(h.bitCount) + 31) / 32 * 4;
    QByteArray rows(stride * std::abs(h.height), '\0');
    // The padding gets the pattern too, so it is not zero by rule, and a reader that took it for
    // pixels would show it.
    for (qsizetype i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>((i * 73 + 29) & 255);
    return rows;
}

// Takes ints so that codes above 127 can be written in braces without a narrowing error.
QByteArray Codes(std::initializer_list<int> codes) {
    QByteArray b;
    for (int c : codes) b.append(static_cast<char>(c));
    return b;
}

}  // namespace

std::vector<BitmapSample> ValidBitmapSamples() {
    std::vector<BitmapSample> samples;
    auto add = [&](const char* name, const Header& h, const QByteArray& pixels) {
        samples.push_back({QString::fromLatin1(name), Build(h, pixels)});
    };
    auto plain = [&](const char* name, Header h) {
        // Fills in a full palette where none is given: 2, 16 or 256 entries for 1, 4 or 8 bits.
        // `h` is a copy, so the caller's header is unchanged.
        if (h.bitCount <= 8 && h.paletteEntries == 0) h.paletteEntries = 1u << h.bitCount;
        add(name, h, Rows(h));
    };
    plain("24-bit", {40, 5, 3, 24});
    plain("24-bit top-down", {40, 5, -3, 24});
    plain("core 24-bit", {12, 5, 3, 24});
    plain("core 8-bit", {12, 5, 3, 8});
    plain("1-bit", {40, 11, 3, 1});
    plain("4-bit", {40, 7, 3, 4});
    plain("8-bit", {40, 5, 4, 8});
    Header shortPalette{40, 5, 2, 8};
    shortPalette.paletteEntries = 7;  // indexes past the palette show black
    add("8-bit, 7 colours", shortPalette, Rows(shortPalette));
    // Without bit fields, 16-bit pixels are read as 5-5-5, so no masks are given here; 5-6-5 below
    // has to state them.
    plain("16-bit 5-5-5", {40, 3, 2, 16});
    plain("16-bit 5-6-5", {40, 3, 2, 16, 3, {0xF800, 0x07E0, 0x001F}});
    plain("32-bit", {40, 3, 2, 32});
    plain("32-bit fields", {40, 3, 2, 32, 3, {0xFF0000, 0x00FF00, 0x0000FF}});
    // The masks lie inside the 108-byte header, so the pixels start at 14 + 108 = 122.
    plain("v4 32-bit fields", {108, 3, 2, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF}});
    plain("v5 24-bit", {124, 4, 2, 24});

    // RLE8, 6 x 4: runs, an absolute run with its pad byte, a move, line ends, end of picture.
    Header rle8{40, 6, 4, 8, 1};
    rle8.paletteEntries = 256;
    // Rows count from the bottom, the height being positive. Row 1 ends after five of its six
    // pixels, and the move skips row 2 and the first two pixels of row 3, so the stream also
    // leaves pixels without a value.
    add("RLE8", rle8, Codes({3, 7,   3, 9, 0, 0,        // row 0: two runs
                             0, 3,   1, 2, 3, 0, 2, 4,  // row 1: absolute 1 2 3 + pad, then 4 4
                             0, 0,                      //
                             0, 2,   2, 1,              // move to (2, 3)
                             4, 200, 0, 1}));           // row 3: 4 pixels of 200, end of picture
    // The stream simply stops after two pixels of row 2.
    add("RLE8 without end code", rle8, Codes({6, 5, 0, 0, 6, 6, 0, 0, 2, 1}));
    // RLE4, 7 x 3.
    Header rle4{40, 7, 3, 4, 2};
    rle4.paletteEntries = 16;
    // The absolute run packs five pixels into three bytes, leaving the low half of 0x70 unused;
    // one zero byte then pads the run to an even length.
    add("RLE4", rle4,
        Codes({7, 0x12, 0,    0,  // row 0: 1 2 1 2 1 2 1
               0, 5,    0x34, 0x56, 0x70, 0,    2, 0x9A,
               0, 0,                                      // row 1: absolute 3 4 5 6 7, run 9 A
               0, 2,    3,    0,    4,    0xBC, 0, 1}));  // move 3 right, then B C B C, end
    return samples;
}

// A valid RLE8 picture of the given size, with runs of uneven length and colours that shift from
// row to row. The height must not be negative, as the rows are written by counting up to it.
QByteArray RleBitmap(int width, int height) {
    Header h{40, width, height, 8, 1};
    h.paletteEntries = 256;
    QByteArray stream;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            // Between 1 and 200, so the run fits its byte and is not 0, which would start an
            // escape code. The minimum stops it at the row's end: at width 320 the first row has
            // runs of 1, 8, 64, 112, 96 and 39.
            const int run = std::min(width - x, 1 + (x * 7 + y) % 200);
            stream.append(static_cast<char>(run));
            stream.append(static_cast<char>((x + y * 3) & 255));
            x += run;
        }
        stream.append(2, '\0');  // end of line
    }
    stream.append('\0');
    stream.append('\1');  // end of picture
    return Build(h, stream);
}

// A file of 60 bytes (14 + 40 + 4 + 2) whatever size it declares, so large sizes cost nothing to
// build. Only the low byte of the seed is kept: seeds 256 apart give the same file.
QByteArray TinyBitmap(int width, int height, int seed) {
    Header h{40, width, height, 8, 1};
    h.paletteEntries = 1;
    QByteArray bitmap = Build(h, QByteArrayLiteral("\0\1"));  // the end of the picture at once
    bitmap[54] = static_cast<char>(seed);  // its one colour's blue tells the seed
    return bitmap;
}

// The first four samples hold the picture itself. The RLE8 one shares only its size and has
// RleBitmap's own pattern.
std::vector<BitmapSample> SheetLayouts(const QImage& picture) {
    // Qt writes an 8-bit palette picture as 8 bits a pixel, any other as 24.
    auto written = [](const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "bmp").write(image);
        return bytes;
    };
    // The same picture with its rows stored from the top.
    auto topDown = [](QByteArray b) {
        const int offBits = PixelOffset(b);
        const auto w = static_cast<int>(Get32(b, 18));
        const auto h = static_cast<int>(Get32(b, 22));
        const int bits = qFromLittleEndian<quint16>(b.constData() + 28);
        const int stride = (w * bits + 31) / 32 * 4;
        // A copy of the rows, because the loop writes over the places it would otherwise still
        // have to read.
        const QByteArray rows = b.mid(offBits, qsizetype(stride) * h);
        // Row r takes row h - 1 - r: of three rows, the first gets the last. This relies on the
        // height read above being positive, as Qt writes it.
        for (int r = 0; r < h; ++r)
            b.replace(offBits + qsizetype(r) * stride, stride,
                      rows.mid(qsizetype(h - 1 - r) * stride, stride));
        // The negative height tells a reader of the new order; without it the picture would appear
        // upside down.
        Put32(b, 22, static_cast<std::uint32_t>(-h));
        return b;
    };
    const QByteArray rgb = written(picture.convertToFormat(QImage::Format_RGB888));
    const QByteArray indexed = written(picture.convertToFormat(QImage::Format_Indexed8));
    return {{QStringLiteral("24-bit"), rgb},
            {QStringLiteral("24-bit top-down"), topDown(rgb)},
            {QStringLiteral("8-bit"), indexed},
            {QStringLiteral("8-bit top-down"), topDown(indexed)},
            {QStringLiteral("RLE8"), RleBitmap(picture.width(), picture.height())}};
}

// A file too short for its file header gives 0. The stored value is unsigned, so one above
// 0x7FFFFFFF comes out negative, and a damaged file may name a place past its end.
int PixelOffset(const QByteArray& bitmap) {
    return bitmap.size() >= 14 ? static_cast<int>(Get32(bitmap, 10)) : 0;
}

// Returns a copy with one to three faults. The generator decides everything and moves on with each
// draw, so a given sample and generator state lead to the same result with the same standard
// library.
QByteArray MutateBitmap(const QByteArray& sample, std::mt19937& rng) {
    QByteArray b = sample;
    // A number from 0 to n - 1. `n` must not be 0, since n - 1 would wrap to the largest value.
    auto pick = [&](std::uint32_t n) {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng);
    };
    static constexpr std::array<std::uint32_t, 22> kEdges = {
        0,  1,   2,   3,   4,      7,      8,      12,         15,         16,         17,
        40, 255, 256, 257, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE};
    // Offsets and widths of the header fields (file header, information header, masks).
    static constexpr std::array<std::pair<int, int>, 16> kFields = {{{2, 4},
                                                                     {10, 4},
                                                                     {14, 4},
                                                                     {18, 4},
                                                                     {22, 4},
                                                                     {18, 2},
                                                                     {20, 2},
                                                                     {26, 2},
                                                                     {28, 2},
                                                                     {30, 4},
                                                                     {34, 4},
                                                                     {46, 4},
                                                                     {54, 4},
                                                                     {58, 4},
                                                                     {62, 4},
                                                                     {24, 2}}};
    const std::uint32_t faults = 1 + pick(3);
    // A cut can leave nothing, and the picks below need at least one byte, so the loop ends early
    // then.
    for (std::uint32_t f = 0; f < faults && !b.isEmpty(); ++f) {
        // Header fields take two of the six numbers, so they are hit twice as often as each other
        // kind of fault.
        switch (pick(6)) {
            case 0:
            case 1: {  // a header field at an edge value, or near its old one
                const auto [at, width] = kFields[pick(kFields.size())];
                // The break leaves the switch only: on a file too short for the field, this fault
                // passes without a change. The field at 62 needs 66 bytes, more than a 60-byte
                // TinyBitmap has.
                if (at + width > b.size()) break;
                // One time in four the old value moves by -2 to +2, otherwise an edge value
                // replaces it. The sum is unsigned, so 0 - 2 wraps to 0xFFFFFFFE.
                std::uint32_t v =
                    pick(4) == 0 ? Get32(b, at) + pick(5) - 2 : kEdges[pick(kEdges.size())];
                if (width == 2)
                    Put16(b, at, v);
                else
                    Put32(b, at, v);
                break;
            }
            case 2: {  // a byte of the pixel stream (an RLE code, a count, a value)
                // An earlier fault may have changed the stored offset or cut the file before it,
                // so it is brought back into the file. At least one byte is then left to pick
                // from.
                const int from = std::clamp(PixelOffset(b), 0, static_cast<int>(b.size()) - 1);
                const qsizetype at = from + static_cast<qsizetype>(
                                                pick(static_cast<std::uint32_t>(b.size() - from)));
                static constexpr std::array<int, 8> kCodes = {0, 1, 2, 3, 255, 8, 16, 128};
                // Half of the time a value from the list, where 0, 1 and 2 after a zero byte are
                // RLE's end of line, end of picture and move; otherwise any byte.
                b[at] = static_cast<char>(pick(2) ? kCodes[pick(kCodes.size())]
                                                  : static_cast<int>(pick(256)));
                break;
            }
            case 3:  // cut short
                // The new length is below the old one, so at least one byte is lost, and possibly
                // the headers too.
                b.truncate(static_cast<qsizetype>(pick(static_cast<std::uint32_t>(b.size()))));
                break;
            case 4: {  // run on past the stream's end
                // One to sixteen bytes; about half of them are 0 to 3, so that they often read as
                // further codes.
                const std::uint32_t n = 1 + pick(16);
                for (std::uint32_t i = 0; i < n; ++i)
                    b.append(static_cast<char>(pick(2) ? pick(4) : pick(256)));
                break;
            }
            default: {  // any byte
                b[static_cast<qsizetype>(pick(static_cast<std::uint32_t>(b.size())))] =
                    static_cast<char>(pick(256));
                break;
            }
        }
    }
    return b;
}

}  // namespace vx::test
