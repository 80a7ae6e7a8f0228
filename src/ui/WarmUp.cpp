#include "ui/WarmUp.h"

#include <system_error>

#if defined(VANTORIX_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif
#if defined(VANTORIX_DBUS)
#include <QDBusConnection>
#endif

namespace vx {

WarmUp::WarmUp(void (*work)()) {
    try {
        thread_ = std::thread(work);
    } catch (const std::system_error&) {
        // No thread to spare: the work is done where it is first needed.
    }
}

WarmUp::~WarmUp() {
    wait();
}

void WarmUp::wait() {
    if (thread_.joinable()) thread_.join();
}

void LoadFontConfiguration() {
#if defined(VANTORIX_FONTCONFIG)
    FcInit();
#endif
}

void ConnectSessionBus() {
#if defined(VANTORIX_DBUS)
    (void)QDBusConnection::sessionBus();
#endif
}

}  // namespace vx
