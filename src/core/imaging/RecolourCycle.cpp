#include "imaging/RecolourCycle.h"

#include "base/Error.h"
#include "base/Pictures.h"
#include "imaging/ImagingState.h"

#include <QSize>

#include <cstring>
#include <map>
#include <utility>

namespace vx {
namespace {

constexpr int kOutOfMemory = 7;

std::uint32_t U32(const char* p) {
    std::uint32_t value = 0;
    std::memcpy(&value, p, 4);  // little-endian, as the file stores it
    return value;
}
std::uint16_t U16(const char* p) {
    std::uint16_t value = 0;
    std::memcpy(&value, p, 2);
    return value;
}

// Fills the buffer from a plain bitmap: a 40-byte information header, 24 bits a pixel, no
// compression, rows bottom-up, every row in the file. False for anything else.
bool FillFromPlainBitmap(cDIBSection& buffer, const QByteArray& file) {
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return false;
    const char* p = file.constData();
    const std::uint32_t offset = U32(p + 10);
    const auto width = static_cast<std::int32_t>(U32(p + 18));
    const auto height = static_cast<std::int32_t>(U32(p + 22));
    if (U32(p + 14) != 40 || U16(p + 26) != 1 || U16(p + 28) != 24 || U32(p + 30) != 0 ||
        width <= 0 || height <= 0 || offset < 54 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4 >
            kMaxPictureBytes)
        return false;
    const long long stride = (static_cast<long long>(width) * 3 + 3) / 4 * 4;
    if (static_cast<long long>(offset) + stride * height > file.size()) return false;
    if (!buffer.Create(width, height)) Raise(kOutOfMemory);
    std::memcpy(buffer.DIBSectionBitsPtr(), p + offset, static_cast<size_t>(stride * height));
    return true;
}

void RecolourSource(AppState& app, const SlotRecord& colouring) {
    ImagingState& imaging = Imaging(app);
    cDIBSection& source = imaging.SourceImage;
    cDIBSection& result = imaging.ResultImage;
    if (!result.Create(source.Width(), source.Height())) Raise(kOutOfMemory);
    app.GrayThreshold = colouring.grayDif;
    imaging.Colouriser.SetHue(colouring.hue);
    imaging.Colouriser.SetSaturation(colouring.saturation);
    imaging.Colouriser.Process(source, result);
}

}  // namespace

void RecolourIntoResult(AppState& app, const QImage& picture, const SlotRecord& colouring) {
    if (picture.isNull()) Raise(err::InvalidPicture);
    cDIBSection& source = Imaging(app).SourceImage;
    source.CreateFromPicture(picture);
    if (source.IsEmpty()) Raise(kOutOfMemory);
    RecolourSource(app, colouring);
}

void RecolourBitmapIntoResult(AppState& app, const QByteArray& file, const QString& path,
                              const SlotRecord& colouring) {
    if (FillFromPlainBitmap(Imaging(app).SourceImage, file))
        RecolourSource(app, colouring);
    else
        RecolourIntoResult(app, LoadPicture(path), colouring);
}

QImage RecolourCycle(AppState& app, const QImage& picture, const SlotRecord& colouring) {
    RecolourIntoResult(app, picture, colouring);
    QImage recoloured = Imaging(app).ResultImage.ToImage();
    if (recoloured.isNull()) Raise(kOutOfMemory);
    return recoloured;
}

QByteArray CanvasBitmapOf(const cDIBSection& buffer) {
    if (buffer.IsEmpty()) Raise(err::InvalidPicture);
    // The canvas writer's file header and information header depend only on the picture's
    // size: learnt once per size from the writer itself, then put before the rows.
    static std::map<std::pair<int, int>, QByteArray> headers;
    const auto key = std::make_pair(buffer.Width(), buffer.Height());
    auto found = headers.find(key);
    if (found == headers.end()) {
        const QByteArray sample = EncodeBitmap(BlackImage(buffer.Width(), buffer.Height()));
        constexpr int kHeader = 54;
        std::int32_t offset = 0;
        if (sample.size() >= kHeader) std::memcpy(&offset, sample.constData() + 10, 4);
        // Only the plain layout (rows right after the two headers) can be assembled this way.
        if (offset != kHeader || sample.size() != kHeader + buffer.StorageBytes())
            return EncodeBitmap(buffer.ToImage());
        found = headers.emplace(key, sample.left(kHeader)).first;
    }
    QByteArray bytes = found->second;
    bytes.append(reinterpret_cast<const char*>(buffer.DIBSectionBitsPtr()), buffer.StorageBytes());
    return bytes;
}

}  // namespace vx
