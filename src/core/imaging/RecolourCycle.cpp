#include "imaging/RecolourCycle.h"

#include "base/Error.h"
#include "imaging/ImagingState.h"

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

}  // namespace vx
