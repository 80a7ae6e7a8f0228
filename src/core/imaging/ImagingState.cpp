/*
 * Makes the imaging state on first request and keeps it in app.
 */
#include "imaging/ImagingState.h"

namespace vx {

ImagingState& Imaging(AppState& app) {
    if (!app.imaging) app.imaging = std::make_shared<ImagingState>(app);
    return *app.imaging;
}

}  // namespace vx
