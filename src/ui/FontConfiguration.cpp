/*
 * Initialises fontconfig where VANTORIX_FONTCONFIG is defined; otherwise the function is empty.
 */
#include "ui/FontConfiguration.h"

#if defined(VANTORIX_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace vx {

void LoadFontConfiguration() {
#if defined(VANTORIX_FONTCONFIG)
    FcInit();
#endif
}

}  // namespace vx
