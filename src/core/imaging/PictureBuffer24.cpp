#include "imaging/PictureBuffer24.h"

#include "base/AtomicWriter.h"
#include "base/BitmapCodec.h"
#include "base/Error.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

namespace vx {
namespace {

// The writer's failure: 17, raised under the executable's name followed by ".cDIBSection", the
// name under which the buffer's writer has always reported it, with the system's text for the
// error code.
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

bool PictureBuffer24::Create(int width, int height) {
    ClearUp();
    if (width <= 0 || height <= 0) return false;
    const std::int32_t storage = Bitmap24StorageBytes(width, height);
    bits_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(storage)]());
    if (!bits_) return false;
    storageBytes_ = storage;
    width_ = width;
    height_ = height;
    return true;
}

void PictureBuffer24::CreateFromPicture(const QImage& picture) {
    try {
        if (!Create(picture.width(), picture.height())) return;
    } catch (const Error&) {
        return;  // too large for 32-bit pixel arithmetic: left empty, as when it cannot be made
    }
    CopyFromPicture(picture, 0, 0, -1, -1);
}

int PictureBuffer24::BytesPerScanLine() const {
    return Bitmap24RowBytes(width_);
}

QByteArray PictureBuffer24::FileHeaders() const {
    // No resolution; the one colour entry stays zero.
    QByteArray headers = Bitmap24Headers(width_, height_, kPixelOffset, QSize(0, 0));
    headers.append(kPixelOffset - headers.size(), '\0');
    return headers;
}

std::array<std::uint8_t, PictureBuffer24::kHeaderBytes> PictureBuffer24::HeaderBytes() const {
    const QByteArray headers = FileHeaders();
    std::array<std::uint8_t, kHeaderBytes> bytes{};
    std::memcpy(bytes.data(), headers.constData() + kFileHeaderBytes, kHeaderBytes);
    return bytes;
}

void PictureBuffer24::ClearUp() {
    bits_.reset();
    storageBytes_ = 0;
}

void PictureBuffer24::CopyFromPicture(const QImage& source, int left, int top, int width,
                                      int height) {
    if (IsEmpty() || source.isNull()) return;
    const long long across = width < 0 ? Width() : width;
    const long long down = height < 0 ? Height() : height;
    // Buffer pixel (x, y) takes source pixel (left + x, top + y) where both exist.
    const long long x0 = std::max(0ll, -static_cast<long long>(left));
    const long long y0 = std::max(0ll, -static_cast<long long>(top));
    const long long x1 = std::min(
        {across, static_cast<long long>(Width()), static_cast<long long>(source.width()) - left});
    const long long y1 = std::min(
        {down, static_cast<long long>(Height()), static_cast<long long>(source.height()) - top});
    if (x0 >= x1 || y0 >= y1) return;

    // Colours are read at 8 bits a channel; alpha plays no part.
    const bool direct =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32;
    const QImage picture = direct ? source : source.convertToFormat(QImage::Format_RGB32);
    const int scanLine = BytesPerScanLine();
    for (long long y = y0; y < y1; ++y) {
        const auto* in =
            reinterpret_cast<const QRgb*>(picture.constScanLine(static_cast<int>(y + top)));
        std::uint8_t* out = bits_.get() + (Height() - 1 - y) * scanLine;
        for (long long x = x0; x < x1; ++x) {
            const QRgb pixel = in[x + left];
            out[3 * x] = static_cast<std::uint8_t>(qBlue(pixel));
            out[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixel));
            out[3 * x + 2] = static_cast<std::uint8_t>(qRed(pixel));
        }
    }
}

void PictureBuffer24::PaintOnto(QImage& target, int left, int top, int width, int height,
                                int fromLeft, int fromTop) const {
    if (IsEmpty() || target.isNull()) return;
    const long long across = width < 0 ? Width() : width;
    const long long down = height < 0 ? Height() : height;
    // Offset (i, j) of the rectangle goes from buffer (fromLeft + i, fromTop + j) to target
    // (left + i, top + j); both must exist.
    const long long i0 =
        std::max({0ll, -static_cast<long long>(fromLeft), -static_cast<long long>(left)});
    const long long j0 =
        std::max({0ll, -static_cast<long long>(fromTop), -static_cast<long long>(top)});
    const long long i1 = std::min({across, static_cast<long long>(Width()) - fromLeft,
                                   static_cast<long long>(target.width()) - left});
    const long long j1 = std::min({down, static_cast<long long>(Height()) - fromTop,
                                   static_cast<long long>(target.height()) - top});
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
            bits_.get() + (rows - 1 - (fromTop + j)) * scanLine + 3 * (fromLeft + i0);
        auto* out = reinterpret_cast<QRgb*>(targetBits + (top + j) * targetLine) + (left + i0);
        for (long long n = 0; n < run; ++n, in += 3)
            out[n] = 0xff000000u | std::uint32_t{in[2]} << 16 | std::uint32_t{in[1]} << 8 | in[0];
    }
}

QImage PictureBuffer24::ToImage() const {
    if (IsEmpty()) return {};
    QImage image(Width(), Height(), QImage::Format_RGB32);
    if (image.isNull()) return {};
    PaintOnto(image);
    return image;
}

QByteArray PictureBuffer24::EncodedBitmap() const {
    if (IsEmpty()) Raise(err::InvalidPicture);
    return Bitmap24File(width_, height_,
                        QByteArrayView(reinterpret_cast<const char*>(bits_.get()), storageBytes_));
}

bool PictureBuffer24::SavePicture(const QString& fileName, const WriteStep* step,
                                  int* writeError) const {
    if (writeError) *writeError = 0;
    const QByteArray headers = FileHeaders();
    try {
        if (IsEmpty()) {
            // Nothing to write: the file is opened as for a save, and the old one stays.
            StageFile(fileName, {}, step).discard();
            if (writeError) *writeError = err::PathFileAccess;
            return false;
        }
        StageFile(fileName,
                  {QByteArrayView(headers).first(kFileHeaderBytes),
                   QByteArrayView(headers).sliced(kFileHeaderBytes, kHeaderBytes),
                   QByteArrayView(reinterpret_cast<const char*>(bits_.get()), storageBytes_)},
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
