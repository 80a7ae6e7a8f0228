#pragma once

#include <thread>

namespace vx {

// Work on a worker thread that only makes later work quicker: what it reads would otherwise
// be read on the spot, on the user-interface thread, when first needed. Where no thread can
// be started nothing runs, and that later work simply reads it then.
class WarmUp {
public:
    explicit WarmUp(void (*work)());
    ~WarmUp();
    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

    // Waits for the work to end.
    void wait();

private:
    std::thread thread_;
};

// Loads the desktop's font configuration where the toolkit uses fontconfig (the same library
// and the same one configuration), so that it is ready when the first text is laid out;
// nothing elsewhere. Safe from any thread: a second caller meanwhile loads its own and keeps
// whichever was installed first.
void LoadFontConfiguration();

// Connects to the desktop's session bus where the toolkit uses one: making the first menu bar
// asks the bus whether the desktop shows menus itself, and connecting (or finding that there
// is no bus) can take milliseconds. The connection is the toolkit's shared one. To be started
// once the application object exists.
void ConnectSessionBus();

}  // namespace vx
