#include "imaging/cDIBSection.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

namespace vx {
namespace {

// Offsets of the information header fields within the 44 header bytes.
constexpr int kBiSize = 0;
constexpr int kBiWidth = 4;
constexpr int kBiHeight = 8;
constexpr int kBiPlanes = 12;
constexpr int kBiBitCount = 14;
constexpr int kBiSizeImage = 20;

void Put16(std::uint8_t* p, std::uint32_t value) {
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::int32_t Get32(const std::uint8_t* p) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t{p[i]} << (8 * i);
    return static_cast<std::int32_t>(value);
}

// Pixel arithmetic is 32-bit signed: a result that does not fit is an overflow, not a wrap.
std::int32_t Checked32(long long value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        Raise(err::Overflow);
    return static_cast<std::int32_t>(value);
}

std::int32_t ScanLineBytes(int width) {
    return Checked32(Checked32(width * 3ll + 3) & ~3ll);
}

// The writer's failure: 17, raised under the executable's name, with the system's text for
// the error code.
[[noreturn]] void RaiseOpenFailure(int code) {
    const QString program =
        QCoreApplication::instance()
            ? QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
            : QStringLiteral("vantorix");
    const QString text =
        code == 0 ? QString() : QString::fromLocal8Bit(std::generic_category().message(code));
    throw Error(err::BitmapWriter, text.left(255), program + QStringLiteral(".cDIBSection"));
}

}  // namespace

bool cDIBSection::Create(int lWidth, int lHeight) {
    ClearUp();
    return CreateDIB(lWidth, lHeight);
}

bool cDIBSection::CreateDIB(int lWidth, int lHeight) {
    if (lWidth <= 0 || lHeight <= 0) return false;
    const std::int32_t scanLine = ScanLineBytes(lWidth);
    const std::int32_t sizeImage = Checked32(static_cast<long long>(scanLine) * lHeight);
    bits_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(sizeImage)]());
    if (!bits_) return false;
    storageBytes_ = sizeImage;

    header_.fill(0);
    Put32(&header_[kBiSize], 40);
    Put32(&header_[kBiWidth], static_cast<std::uint32_t>(lWidth));
    Put32(&header_[kBiHeight], static_cast<std::uint32_t>(lHeight));
    Put16(&header_[kBiPlanes], 1);
    Put16(&header_[kBiBitCount], 24);
    Put32(&header_[kBiSizeImage], static_cast<std::uint32_t>(sizeImage));
    // Compression, resolutions, colour counts and the colour entry stay zero.
    return true;
}

void cDIBSection::CreateFromPicture(const QImage& picThis) {
    try {
        if (!Create(picThis.width(), picThis.height())) return;
    } catch (const Error&) {
        return;  // too large for 32-bit pixel arithmetic: left empty, as when it cannot be made
    }
    LoadPictureBlt(picThis, 0, 0, -1, -1);
}

int cDIBSection::Width() const {
    return Get32(&header_[kBiWidth]);
}

int cDIBSection::Height() const {
    return Get32(&header_[kBiHeight]);
}

int cDIBSection::BytesPerScanLine() const {
    return ScanLineBytes(Width());
}

void cDIBSection::ClearUp() {
    bits_.reset();
    storageBytes_ = 0;
}

void cDIBSection::LoadPictureBlt(const QImage& source, int lSrcLeft, int lSrcTop, int lSrcWidth,
                                 int lSrcHeight) {
    if (IsEmpty() || source.isNull()) return;
    const long long width = lSrcWidth < 0 ? Width() : lSrcWidth;
    const long long height = lSrcHeight < 0 ? Height() : lSrcHeight;
    // Buffer pixel (x, y) takes source pixel (lSrcLeft + x, lSrcTop + y) where both exist.
    const long long x0 = std::max(0ll, -static_cast<long long>(lSrcLeft));
    const long long y0 = std::max(0ll, -static_cast<long long>(lSrcTop));
    const long long x1 = std::min({width, static_cast<long long>(Width()),
                                   static_cast<long long>(source.width()) - lSrcLeft});
    const long long y1 = std::min({height, static_cast<long long>(Height()),
                                   static_cast<long long>(source.height()) - lSrcTop});
    if (x0 >= x1 || y0 >= y1) return;

    // Colours are read at 8 bits a channel; alpha plays no part.
    const bool direct =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
    const QImage picture = direct ? source : source.convertToFormat(QImage::Format_RGB32);
    const int scanLine = BytesPerScanLine();
    for (long long y = y0; y < y1; ++y) {
        const auto* in =
            reinterpret_cast<const QRgb*>(picture.constScanLine(static_cast<int>(y + lSrcTop)));
        std::uint8_t* out = bits_.get() + (Height() - 1 - y) * scanLine;
        for (long long x = x0; x < x1; ++x) {
            const QRgb pixel = in[x + lSrcLeft];
            out[3 * x] = static_cast<std::uint8_t>(qBlue(pixel));
            out[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixel));
            out[3 * x + 2] = static_cast<std::uint8_t>(qRed(pixel));
        }
    }
}

void cDIBSection::PaintPicture(QImage& target, int lDestLeft, int lDestTop, int lDestWidth,
                               int lDestHeight, int lSrcLeft, int lSrcTop) const {
    if (IsEmpty() || target.isNull()) return;
    const long long width = lDestWidth < 0 ? Width() : lDestWidth;
    const long long height = lDestHeight < 0 ? Height() : lDestHeight;
    // Offset (i, j) of the rectangle goes from buffer (lSrcLeft + i, lSrcTop + j) to target
    // (lDestLeft + i, lDestTop + j); both must exist.
    const long long i0 =
        std::max({0ll, -static_cast<long long>(lSrcLeft), -static_cast<long long>(lDestLeft)});
    const long long j0 =
        std::max({0ll, -static_cast<long long>(lSrcTop), -static_cast<long long>(lDestTop)});
    const long long i1 = std::min({width, static_cast<long long>(Width()) - lSrcLeft,
                                   static_cast<long long>(target.width()) - lDestLeft});
    const long long j1 = std::min({height, static_cast<long long>(Height()) - lSrcTop,
                                   static_cast<long long>(target.height()) - lDestTop});
    if (i0 >= i1 || j0 >= j1) return;

    // The pixels are opaque, so they read the same in all three 32-bit formats; a target of any
    // other format becomes Format_RGB32 first.
    const QImage::Format format = target.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        target = target.convertToFormat(QImage::Format_RGB32);
    // The live preview paints on every scroll bar movement: the target's rows are reached
    // from one detached base address, and each row is a plain run of pointer steps.
    const long long scanLine = BytesPerScanLine();
    const long long rows = Height();
    const long long targetLine = target.bytesPerLine();
    std::uint8_t* targetBits = target.bits();
    const long long run = i1 - i0;
    for (long long j = j0; j < j1; ++j) {
        const std::uint8_t* in =
            bits_.get() + (rows - 1 - (lSrcTop + j)) * scanLine + 3 * (lSrcLeft + i0);
        auto* out =
            reinterpret_cast<QRgb*>(targetBits + (lDestTop + j) * targetLine) + (lDestLeft + i0);
        for (long long n = 0; n < run; ++n, in += 3)
            out[n] = 0xff000000u | std::uint32_t{in[2]} << 16 | std::uint32_t{in[1]} << 8 | in[0];
    }
}

QImage cDIBSection::ToImage() const {
    if (IsEmpty()) return {};
    QImage image(Width(), Height(), QImage::Format_RGB32);
    if (image.isNull()) return {};
    PaintPicture(image);
    return image;
}

bool cDIBSection::SavePicture(const QString& sFileName, const WriteStep* step,
                              int* writeError) const {
    if (writeError) *writeError = 0;
    std::array<std::uint8_t, kFileHeaderBytes> fileHeader{};
    fileHeader[0] = 'B';
    fileHeader[1] = 'M';
    Put32(&fileHeader[2], static_cast<std::uint32_t>(storageBytes_) + kPixelOffset);
    Put32(&fileHeader[10], kPixelOffset);
    const auto bytes = [](const auto* data, qsizetype size) {
        return QByteArrayView(reinterpret_cast<const char*>(data), size);
    };
    try {
        if (IsEmpty()) {
            // Nothing to write: the file is opened as for a save, and the old one stays.
            StageFile(sFileName, {}, step).discard();
            if (writeError) *writeError = err::PathFileAccess;
            return false;
        }
        StageFile(sFileName,
                  {bytes(fileHeader.data(), kFileHeaderBytes), bytes(header_.data(), kHeaderBytes),
                   bytes(bits_.get(), storageBytes_)},
                  step)
            .commit();
        return true;
    } catch (const WriteError& e) {
        if (e.whileWriting()) {
            if (writeError) *writeError = e.number();
            return false;
        }
        RaiseOpenFailure(e.systemCode());
    }
}

}  // namespace vx
