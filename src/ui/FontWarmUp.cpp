#include "ui/FontWarmUp.h"

#if defined(VANTORIX_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace vx {

FontWarmUp::FontWarmUp() {
#if defined(VANTORIX_FONTCONFIG)
    // Loading the configuration is safe from any thread: a second caller meanwhile loads its
    // own and keeps whichever was installed first.
    thread_ = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp() {
    wait();
}

void FontWarmUp::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace vx
