#include "base/Pictures.h"

#include "base/Error.h"
#include "base/FileSystem.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

std::uint32_t U32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const unsigned char* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

// Reads and checks the fixed fields of a Windows bitmap: file header, then the OS/2
// 12-byte core header or a Windows information header of any of its lengths.
//
// The name is tried as spelled first and resolved without regard to case only when that
// fails, so that a scan of many files costs one open, one status and one read of each.
// Missing names and entries that are no regular file fail with 53, unreadable files with 70.
BitmapHeader ReadBitmapHeader(const QString& path) {
    unsigned char h[34] = {};
    qint64 got = 0;
    qint64 fileSize = 0;
#ifdef _WIN32
    QFile file(FileSystem::Resolve(path));
    if (!QFileInfo(file.fileName()).isFile()) Raise(err::FileNotFound);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) Raise(err::PermissionDenied);
    got = file.read(reinterpret_cast<char*>(h), sizeof h);
    fileSize = file.size();
#else
    // Non-blocking, so that a named pipe under a picture's name cannot hang the open.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    QString target = path;
    int fd = ::open(QFile::encodeName(target).constData(), kFlags);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        target = FileSystem::Resolve(path);
        if (target != path) fd = ::open(QFile::encodeName(target).constData(), kFlags);
    }
    if (fd < 0) Raise(QFileInfo(target).isFile() ? err::PermissionDenied : err::FileNotFound);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        Raise(err::FileNotFound);
    }
    fileSize = status.st_size;
    while (got < static_cast<qint64>(sizeof h)) {
        const ssize_t n = ::read(fd, h + got, sizeof h - static_cast<size_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
#endif
    return ParseBitmapHeader(
        QByteArrayView(reinterpret_cast<const char*>(h), std::max<qint64>(got, 0)), fileSize);
}

void CheckCap(long long width, long long height) {
    if (width <= 0 || height <= 0 || width * height * 4 > kMaxPictureBytes)
        Raise(err::InvalidPicture);
}

}  // namespace

BitmapHeader ParseBitmapHeader(QByteArrayView bytes, qint64 fileSize) {
    unsigned char h[34] = {};
    const qsizetype got = std::min<qsizetype>(bytes.size(), sizeof h);
    std::copy_n(bytes.data(), got, reinterpret_cast<char*>(h));
    if (got < 26 || h[0] != 'B' || h[1] != 'M') Raise(err::InvalidPicture);

    const std::uint32_t offBits = U32(h + 10);
    const std::uint32_t infoSize = U32(h + 14);
    long long width = 0;
    long long height = 0;
    unsigned planes = 0;
    unsigned bitCount = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12) {
        width = U16(h + 18);
        height = U16(h + 20);
        planes = U16(h + 22);
        bitCount = U16(h + 24);
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 ||
               infoSize == 124) {
        if (got < 34) Raise(err::InvalidPicture);
        width = static_cast<std::int32_t>(U32(h + 18));
        height = static_cast<std::int32_t>(U32(h + 22));
        planes = U16(h + 26);
        bitCount = U16(h + 28);
        compression = U32(h + 30);
    } else {
        Raise(err::InvalidPicture);
    }
    if (height < 0) height = -height;
    const bool depthOk = bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 ||
                         bitCount == 24 || bitCount == 32;
    const bool compressionOk = compression == 0 || (compression == 1 && bitCount == 8) ||
                               (compression == 2 && bitCount == 4) ||
                               (compression == 3 && (bitCount == 16 || bitCount == 32));
    if (planes != 1 || !depthOk || !compressionOk || width <= 0 || height <= 0 ||
        width > std::numeric_limits<std::int32_t>::max() ||
        height > std::numeric_limits<std::int32_t>::max() || offBits < 14 + infoSize)
        Raise(err::InvalidPicture);
    if (compression == 0 || compression == 3) {
        // Uncompressed rows: the file must hold every byte of them.
        const long long stride = (width * bitCount + 31) / 32 * 4;
        if (static_cast<long long>(offBits) + stride * height > fileSize)
            Raise(err::InvalidPicture);
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

QSize PictureSize(const QString& path) {
    // Resolving changes only the letter case of names, never whether a name is a bitmap's.
    if (IsBitmapName(path)) {
        const BitmapHeader header = ReadBitmapHeader(path);
        return {header.width, header.height};
    }
    const QString resolved = FileSystem::Resolve(path);
    if (!QFileInfo(resolved).isFile()) Raise(err::FileNotFound);
    QImageReader reader(resolved, FormatForName(resolved));
    const QSize size = reader.size();
    if (!size.isValid()) Raise(err::InvalidPicture);
    return size;
}

QImage LoadPicture(const QString& path) {
    if (path.isEmpty()) return {};
    const QString resolved = FileSystem::Resolve(path);
    if (!QFileInfo(resolved).isFile()) Raise(err::FileNotFound);

    QImage image;
    if (IsBitmapName(resolved)) {
        const BitmapHeader header = ReadBitmapHeader(resolved);
        CheckCap(header.width, header.height);
        QImageReader reader(resolved, "bmp");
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
    const QImage::Format wanted = !IsBitmapName(resolved) && image.hasAlphaChannel()
                                      ? QImage::Format_ARGB32
                                      : QImage::Format_RGB32;
    if (image.format() != wanted) image = image.convertToFormat(wanted);
    return image;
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
