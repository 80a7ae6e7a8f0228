#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace vx {

// Our own cap on the pixels one picture may hold (4 mega-pixels of 32 bits): every picture the
// program uses is well under it (a roll has half a mega-pixel), and a tiny RLE file can declare
// a picture of any size.
inline constexpr std::uint64_t kMaxPictureBytes = 16ull * 1024 * 1024;

// The longest picture file the program reads; the size test refuses longer bitmaps too.
inline constexpr std::uint64_t kMaxPictureFileBytes = 4 * kMaxPictureBytes;

// The bytes at the start of a bitmap file that hold every header field and the palette.
inline constexpr qsizetype kBitmapHeaderBytes = 2048;

// The longest file a bitmap of width x height can be: every header and a full palette (within
// kBitmapHeaderBytes), then rows of 32 bits a pixel, the widest there are. An RLE stream takes
// no more: at worst 2 bytes a pixel and 2 a row. Writers add nothing beyond it but a few bytes
// of padding, which the header's slack holds; a longer file holds something else than the
// picture it promises, and is refused before the rest of it is read.
constexpr std::uint64_t MaxBitmapFileBytes(std::uint64_t width, std::uint64_t height) {
    return static_cast<std::uint64_t>(kBitmapHeaderBytes) + 4 * width * height;
}

// The size test and the decoder of Windows bitmaps (".bmp", ".bm2", "temp.dat"), from bytes in
// memory. Both run the same checks, so a file is measured exactly when it can be decoded, and
// at the size it decodes to:
// - file header "BM"; the 12-byte core header or an information header of 40, 52, 56, 108 or
//   124 bytes; one plane; 1, 4, 8, 16, 24 or 32 bits per pixel; no compression, RLE8 (8 bits),
//   RLE4 (4 bits), both bottom-up only, or bit fields (16 and 32 bits) whose red, green and
//   blue masks are each one run of bits inside the pixel;
// - at most 256 palette entries declared; the entries the depth can use lie inside the file;
// - width and height above zero and at most kMaxPictureBytes of 32-bit pixels (the arithmetic
//   is unsigned 64-bit), the pixels starting inside the file, uncompressed rows all inside it;
// - the file no longer than MaxBitmapFileBytes of its width and height;
// - an RLE stream whose every code lies inside the file and writes inside the picture; it ends
//   with the end-of-picture code or at the end of the file, and pixels it never writes keep
//   palette entry 0.
// Everything else fails with 481 (invalid picture).
QSize MeasureBitmap(QByteArrayView file);

// The same test from the start of a file (at least kBitmapHeaderBytes of it, or all of it) and
// the file's length. An RLE picture's stream must be walked as well: then it answers nothing,
// and the caller measures the whole file.
std::optional<QSize> MeasureBitmapStart(QByteArrayView start, std::uint64_t fileSize);

// The picture as 32-bit RGB. Channels narrower than 8 bits are widened by repeating their
// bits, so a channel's full value is 255.
QImage DecodeBitmap(QByteArrayView file);

// A rectangle `area` of a picture, decoded alone: `pixels` holds the part of it that lies
// inside the picture, its top-left pixel being the picture's pixel `at` (a null image when no
// part lies inside).
struct BitmapPart {
    QRect area;
    QPoint at;
    QImage pixels;
};
struct BitmapParts {
    QSize size;                     // the whole picture's
    std::vector<BitmapPart> parts;  // one for each rectangle asked for, in order
};

// The same checks as DecodeBitmap, then only the rows and columns of `areas` are decoded; their
// pixels equal those of the whole decode. An RLE picture is decoded whole and cut, since its
// stream must be walked to the end anyway.
BitmapParts DecodeBitmapParts(QByteArrayView file, std::span<const QRect> areas);

// The part of each area inside `whole`, cut from it; `size` is whole's.
BitmapParts CutParts(const QImage& whole, std::span<const QRect> areas);

// The same from the start of a file (at least kBitmapHeaderBytes of it, or all of it), the
// file's length, and `read(offset, length)`, which gives the file's bytes there: only the rows
// of the areas are asked for. A piece the file no longer holds fails with 481. An RLE picture
// answers nothing: the caller decodes the whole file.
using ReadBytes = std::function<QByteArray(std::uint64_t offset, std::uint64_t length)>;
std::optional<BitmapParts> DecodeBitmapPartsFrom(QByteArrayView start, std::uint64_t fileSize,
                                                 std::span<const QRect> areas,
                                                 const ReadBytes& read);

// Where the pixel rows of a plain bitmap lie: a 40-byte information header, 24 bits a pixel, no
// compression, rows bottom-up, every row in the file. Such rows have the layout of a
// PictureBuffer24's storage, padding included.
struct PlainBitmapRows {
    int width = 0;
    int height = 0;
    qsizetype offset = 0;    // of the bottom row
    qsizetype rowBytes = 0;  // 3 a pixel, padded to a multiple of 4
};

// The rows of `file` when it is a plain bitmap (above); nothing for a picture DecodeBitmap takes
// that is laid out otherwise. A file DecodeBitmap refuses fails with 481 here too.
std::optional<PlainBitmapRows> FindPlainBitmapRows(QByteArrayView file);

// The bytes of one row of 24-bit pixels `width` wide: 3 a pixel, padded to a multiple of 4.
// Fails with overflow (6) when that, or `height` such rows, exceed 32 signed bits.
std::int32_t Bitmap24RowBytes(int width);
std::int32_t Bitmap24StorageBytes(int width, int height);

// The file header (14 bytes) and the information header (40 bytes) of an uncompressed,
// bottom-up 24-bit bitmap of width x height whose rows start `pixelsAt` bytes into the file
// (any bytes between the headers and the rows are the caller's): "BM", the file's length and
// the offset; then the sizes, one plane, 24 bits, no compression, the rows' length, the
// resolution in pixels per metre, no palette.
QByteArray Bitmap24Headers(int width, int height, std::uint32_t pixelsAt, QSize pixelsPerMetre);

// The bitmap file EncodeBitmap writes for a picture of width x height pixels whose storage rows
// (bottom-up, blue, green, red, padded as Bitmap24RowBytes) are `rows`: Qt's writer's headers,
// then the rows as they are.
QByteArray Bitmap24File(int width, int height, QByteArrayView rows);

}  // namespace vx
