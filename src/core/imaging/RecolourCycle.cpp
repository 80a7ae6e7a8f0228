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

}  // namespace

QImage RecolourCycle(AppState& app, const QImage& picture, const SlotRecord& colouring) {
    if (picture.isNull()) Raise(err::InvalidPicture);
    ImagingState& imaging = Imaging(app);
    cDIBSection& source = imaging.SourceImage;
    cDIBSection& result = imaging.ResultImage;
    source.CreateFromPicture(picture);
    if (source.IsEmpty()) Raise(kOutOfMemory);
    if (!result.Create(source.Width(), source.Height())) Raise(kOutOfMemory);
    app.GrayThreshold = colouring.grayDif;
    imaging.Colouriser.SetHue(colouring.hue);
    imaging.Colouriser.SetSaturation(colouring.saturation);
    imaging.Colouriser.Process(source, result);
    QImage recoloured = result.ToImage();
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
