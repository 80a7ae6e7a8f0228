#pragma once

#include "base/AppState.h"
#include "imaging/cColourise.h"
#include "imaging/cDIBSection.h"

namespace vx {

// The two long-lived image buffers and the colouriser. Whoever uses them re-fills them.
struct ImagingState {
    explicit ImagingState(const AppState& app) : Colouriser(app) {}

    cDIBSection SourceImage;  // the picture to be recoloured
    cDIBSection ResultImage;  // its recoloured copy
    cColourise Colouriser;
};

// The program's imaging state, made on first use; it lives as long as the program state.
ImagingState& Imaging(AppState& app);

}  // namespace vx
