/*
 * Measures, loads, encodes and copies pictures, reporting failures through Raise. The suffix of
 * the file name decides whether a file takes the bitmap path; there the header is checked by hand
 * before Qt decodes anything. PictureSize and LoadPicture share that check, so a bitmap with a
 * refused header has neither a size nor a picture. LoadPicture gives its pictures a 32-bit format,
 * which lets CopyRect move whole rows between images of the same format.
 */
#include "app/Pictures.h"

#include "app/Error.h"
#include "app/FileSystem.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace vx {
namespace {

// Lower-casing makes "Ships.BM2" match as well; bm2 and dat files are read as bitmaps too.
bool IsBitmapName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"bmp" || suffix == u"bm2" || suffix == u"dat";
}

// An empty result leaves it to QImageReader to find the format itself.
QByteArray FormatForName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg") return "jpeg";
    if (suffix == u"ico") return "ico";
    return {};
}

// Bitmap fields are little-endian: bytes 36 00 00 00 (hex) give 54. Putting them together byte by
// byte works at any alignment, and the casts keep the shift by 24 out of the sign bit of an int.
std::uint32_t U32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

struct BitmapHeader {
    int width = 0;
    int height = 0;  // always positive; top-down files are measured the same
};

// Reads and checks the fixed fields of a Windows bitmap: file header, then the OS/2
// 12-byte core header or a Windows information header of any of its lengths.
BitmapHeader ReadBitmapHeader(const QString& resolvedPath) {
    QFile file(resolvedPath);
    if (!file.open(QIODevice::ReadOnly)) Raise(file.exists() ? err::PermissionDenied : err::FileNotFound);
    unsigned char h[34] = {};
    const qint64 got = file.read(reinterpret_cast<char*>(h), sizeof h);
    const qint64 fileSize = file.size();
    // 26 bytes are the 14 of the file header and the 12 of the core header, the shortest that can
    // be valid. The longer headers need 34, tested in their own branch.
    if (got < 26 || h[0] != 'B' || h[1] != 'M') Raise(err::InvalidPicture);

    const std::uint32_t offBits = U32(h + 10);
    const std::uint32_t infoSize = U32(h + 14);
    long long width = 0;
    long long height = 0;
    unsigned planes = 0;
    unsigned bitCount = 0;
    std::uint32_t compression = 0;
    // The core header has unsigned 16-bit sizes and no compression field, so compression stays 0.
    if (infoSize == 12) {
        width = U16(h + 18);
        height = U16(h + 20);
        planes = U16(h + 22);
        bitCount = U16(h + 24);
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 ||
               infoSize == 124) {
        if (got < 34) Raise(err::InvalidPicture);
        // The sizes are signed here: a negative height marks a top-down file, while a negative
        // width is refused below.
        width = static_cast<std::int32_t>(U32(h + 18));
        height = static_cast<std::int32_t>(U32(h + 22));
        planes = U16(h + 26);
        bitCount = U16(h + 28);
        compression = U32(h + 30);
    } else {
        Raise(err::InvalidPicture);
    }
    // In 64 bits even -2147483648 can be negated; the result is one above the int maximum and is
    // refused below.
    if (height < 0) height = -height;
    const bool depthOk = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
                         bitCount == 24 || bitCount == 32;
    // Run-length coding goes with one depth each, 1 with 8 bits and 2 with 4 bits; bit fields (3)
    // need 16 or 32 bits.
    const bool compressionOk = compression == 0 || (compression == 1 && bitCount == 8) ||
                               (compression == 2 && bitCount == 4) ||
                               (compression == 3 && (bitCount == 16 || bitCount == 32));
    if (planes != 1 || !depthOk || !compressionOk || width <= 0 || height <= 0 ||
        width > std::numeric_limits<std::int32_t>::max() ||
        height > std::numeric_limits<std::int32_t>::max() || offBits < 14 + infoSize)
        Raise(err::InvalidPicture);
    // Rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 gives
    // 12 bytes. Run-length data has no fixed row length, so its size is not tested here.
    if (compression == 0 || compression == 3) {
        // Uncompressed rows: the file must hold every byte of them.
        const long long stride = (width * bitCount + 31) / 32 * 4;
        if (static_cast<long long>(offBits) + stride * height > fileSize) Raise(err::InvalidPicture);
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

void CheckCap(long long width, long long height) {
    if (width <= 0 || height <= 0 || width * height * 4 > kMaxPictureBytes) Raise(err::InvalidPicture);
}

}  // namespace

// For bitmaps only the header is read. The kMaxPictureBytes limit is not applied, so a size given
// here does not promise that LoadPicture accepts the file.
QSize PictureSize(const QString& path) {
    const QString resolved = FileSystem::Resolve(path);
    if (!QFileInfo(resolved).isFile()) Raise(err::FileNotFound);
    if (IsBitmapName(resolved)) {
        const BitmapHeader header = ReadBitmapHeader(resolved);
        return {header.width, header.height};
    }
    QImageReader reader(resolved, FormatForName(resolved));
    const QSize size = reader.size();
    if (!size.isValid()) Raise(err::InvalidPicture);
    return size;
}

QImage LoadPicture(const QString& path) {
    // No path means no picture: the caller gets a null image and no error.
    if (path.isEmpty()) return {};
    const QString resolved = FileSystem::Resolve(path);
    if (!QFileInfo(resolved).isFile()) Raise(err::FileNotFound);

    QImage image;
    if (IsBitmapName(resolved)) {
        const BitmapHeader header = ReadBitmapHeader(resolved);
        // This has to come before the QImage below is made, since the header's sizes decide how
        // much memory it takes.
        CheckCap(header.width, header.height);
        QImageReader reader(resolved, "bmp");
        // With both kinds of detection off, the reader keeps to "bmp" whatever the suffix, which
        // may be bm2 or dat.
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        if (!reader.canRead()) Raise(err::InvalidPicture);
        // A short or broken pixel stream leaves rows unwritten: start them at zero.
        image = QImage(header.width, header.height, reader.imageFormat());
        if (image.isNull()) Raise(err::InvalidPicture);
        image.fill(0);
        if (!reader.read(&image) || image.size() != QSize(header.width, header.height))
            Raise(err::InvalidPicture);
    } else {
        QImageReader reader(resolved, FormatForName(resolved));
        const QSize size = reader.size();
        if (size.isValid()) CheckCap(size.width(), size.height());
        if (!reader.read(&image)) Raise(err::InvalidPicture);
    }
    // Icons keep their transparency, so that a button's face shows round its picture; every
    // other picture is plain 32-bit RGB.
    const QImage::Format wanted =
        !IsBitmapName(resolved) && image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != wanted) image = image.convertToFormat(wanted);
    return image;
}

QByteArray EncodeBitmap(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // RGB888 has no alpha channel, so any transparency is lost in the encoded bytes.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888))) Raise(err::InvalidPicture);
    return bytes;
}

void CopyRect(const QImage& source, const QRect& from, QImage& target, QPoint to) {
    if (source.isNull() || target.isNull()) Raise(err::InvalidPicture);
    // What is cut off at the left or top moves the target point too: with `from` starting at x =
    // -5 and `to` at x = 0, the copy starts at source column 0 and target column 5.
    QRect src = from.intersected(source.rect());
    QPoint dst = to + (src.topLeft() - from.topLeft());
    // Clip against the target as well, moving the source rectangle along.
    const QRect dstRect = QRect(dst, src.size()).intersected(target.rect());
    if (dstRect.isEmpty()) return;
    // A `dst` of x = -3 is clipped to 0, so the source starts 3 columns further right and the
    // pixels stay aligned.
    src = QRect(src.topLeft() + (dstRect.topLeft() - dst), dstRect.size());
    dst = dstRect.topLeft();
    // Equal 32-bit formats need no conversion, so rows are copied as they are, alpha included.
    if (source.format() == target.format() && source.depth() == 32) {
        for (int y = 0; y < src.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(src.top() + y)) + src.left();
            auto* out = reinterpret_cast<QRgb*>(target.scanLine(dst.y() + y)) + dst.x();
            std::copy(in, in + src.width(), out);
        }
        return;
    }
    QPainter painter(&target);
    // Source mode replaces the target's pixels; the painter's default would blend transparent ones
    // over them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(dst, source, src);
}

QImage BlackImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so the fill is needed.
    image.fill(Qt::black);
    return image;
}

}  // namespace vx
