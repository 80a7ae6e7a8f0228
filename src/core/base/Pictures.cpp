#include "base/Pictures.h"

#include "base/Error.h"
#include "base/FileSystem.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>

namespace vx {
namespace {

// The text after the last dot of the file name, as QFileInfo::suffix() gives it, without
// the cost of a QFileInfo (the scan asks this for every file).
QStringView Suffix(const QString& path) {
    qsizetype start = path.size();
    while (start > 0 && !IsPathSeparator(path[start - 1])) --start;
    const QStringView name = QStringView(path).mid(start);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QStringView() : name.mid(dot + 1);
}

bool IsBitmapName(const QString& path) {
    const QStringView suffix = Suffix(path);
    return suffix.compare(u"bmp", Qt::CaseInsensitive) == 0 ||
           suffix.compare(u"bm2", Qt::CaseInsensitive) == 0 ||
           suffix.compare(u"dat", Qt::CaseInsensitive) == 0;
}

QByteArray FormatForName(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"jpg" || suffix == u"jpeg") return "jpeg";
    if (suffix == u"ico") return "ico";
    return {};
}

// A picture file in full, read with a limit one past the largest picture file we take; one
// too large is refused.
QByteArray WholePicture(FileBytes file) {
    if (file.size > kMaxPictureFileBytes) Raise(err::InvalidPicture);
    return std::move(file.bytes);
}

// A picture file in full; one too large for any picture we take is refused unread. A bitmap's
// header is read first: a file longer than the picture it promises is refused before the rest
// of it is read.
QByteArray ReadPictureFile(const QString& path) {
    if (!IsBitmapName(path)) return WholePicture(ReadRegularFile(path, kMaxPictureFileBytes + 1));
    const RegularFile file(path);
    if (file.size() > kMaxPictureFileBytes) Raise(err::InvalidPicture);
    QByteArray bytes = file.readAt(0, kBitmapHeaderBytes);
    (void)MeasureBitmapStart(bytes, file.size());
    if (file.size() > static_cast<std::uint64_t>(bytes.size()))
        bytes += file.readAt(static_cast<std::uint64_t>(bytes.size()), file.size());
    return bytes;
}

void CheckCap(long long width, long long height) {
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
            kMaxPictureBytes / 4)
        Raise(err::InvalidPicture);
}

// Icons keep their transparency, so that a button's face shows round its picture; every
// other picture is plain 32-bit RGB.
QImage InProgramFormat(QImage image, bool keepAlpha) {
    const QImage::Format wanted =
        keepAlpha && image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    if (image.format() != wanted) image = image.convertToFormat(wanted);
    return image;
}

// The size of the picture file `name`, read by `read(limit)` (its first `limit` bytes and its
// length, as ReadRegularFile gives them).
template <class Read>
QSize MeasurePictureFile(const QString& name, const Read& read, const FileBytes* bitmapStart) {
    // Resolving changes only the letter case of names, never whether a name is a bitmap's.
    if (IsBitmapName(name)) {
        // The header and palette are enough for an uncompressed picture; an RLE stream is
        // walked in full, so that a size is answered only for a picture that decodes.
        const FileBytes start = bitmapStart ? *bitmapStart : read(kBitmapHeaderBytes);
        if (const std::optional<QSize> size = MeasureBitmapStart(start.bytes, start.size))
            return *size;
        return MeasureBitmap(WholePicture(read(kMaxPictureFileBytes + 1)));
    }
    const QByteArray bytes = WholePicture(read(kMaxPictureFileBytes + 1));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, FormatForName(name));
    const QSize size = reader.size();
    if (!size.isValid()) Raise(err::InvalidPicture);
    return size;
}

}  // namespace

QSize PictureSize(const QString& path) {
    return MeasurePictureFile(
        path, [&](std::uint64_t limit) { return ReadRegularFile(path, limit); }, nullptr);
}

QSize PictureSize(const FolderFiles& folder, const QString& name, const FileBytes* start) {
    return MeasurePictureFile(
        name, [&](std::uint64_t limit) { return folder.read(name, limit); }, start);
}

QImage DecodePicture(const QByteArray& bytes, const QString& name) {
    if (IsBitmapName(name)) return DecodeBitmap(bytes);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, FormatForName(name));
    const QSize size = reader.size();
    if (size.isValid()) CheckCap(size.width(), size.height());
    QImage image;
    if (!reader.read(&image)) Raise(err::InvalidPicture);
    return InProgramFormat(image, true);
}

QImage LoadPicture(const QString& path) {
    if (path.isEmpty()) return {};
    return DecodePicture(ReadPictureFile(path), path);
}

QByteArray ReadBitmapFile(const QString& path, std::uint64_t maxBytes) {
    const RegularFile file(path);
    if (file.size() > maxBytes) Raise(err::InvalidPicture);
    return file.readAt(0, file.size());
}

BitmapParts LoadPictureParts(const QString& path, std::span<const QRect> areas) {
    if (path.isEmpty()) return {};
    if (IsBitmapName(path)) {
        // The header and palette first; then only the rows the areas cross, unless the
        // picture is an RLE stream, which is read and walked whole.
        const RegularFile file(path);
        if (file.size() > kMaxPictureFileBytes) Raise(err::InvalidPicture);
        const QByteArray start = file.readAt(0, kBitmapHeaderBytes);
        if (std::optional<BitmapParts> parts = DecodeBitmapPartsFrom(
                start, file.size(), areas, [&](std::uint64_t offset, std::uint64_t length) {
                    return file.readAt(offset, length);
                }))
            return *std::move(parts);
        return DecodeBitmapParts(file.readAt(0, file.size()), areas);
    }
    const QByteArray bytes = ReadPictureFile(path);
    return CutParts(DecodePicture(bytes, path), areas);
}

void CopyPart(const BitmapParts& parts, std::size_t i, QImage& target, QPoint to) {
    if (!parts.size.isValid() || target.isNull()) Raise(err::InvalidPicture);
    const BitmapPart& part = parts.parts.at(i);
    if (part.pixels.isNull()) return;  // the rectangle lies outside the picture
    CopyRect(part.pixels, part.area.translated(-part.at), target, to);
}

QByteArray EncodeBitmap(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(image.convertToFormat(QImage::Format_RGB888))) Raise(err::InvalidPicture);
    return bytes;
}

void CopyRect(const QImage& source, const QRect& from, QImage& target, QPoint to) {
    if (source.isNull() || target.isNull()) Raise(err::InvalidPicture);
    QRect src = from.intersected(source.rect());
    QPoint dst = to + (src.topLeft() - from.topLeft());
    // Clip against the target as well, moving the source rectangle along.
    const QRect dstRect = QRect(dst, src.size()).intersected(target.rect());
    if (dstRect.isEmpty()) return;
    src = QRect(src.topLeft() + (dstRect.topLeft() - dst), dstRect.size());
    dst = dstRect.topLeft();
    if (source.format() == target.format() && source.depth() == 32) {
        for (int y = 0; y < src.height(); ++y) {
            const auto* in =
                reinterpret_cast<const QRgb*>(source.constScanLine(src.top() + y)) + src.left();
            auto* out = reinterpret_cast<QRgb*>(target.scanLine(dst.y() + y)) + dst.x();
            std::copy(in, in + src.width(), out);
        }
        return;
    }
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(dst, source, src);
}

QImage BlackImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

}  // namespace vx
