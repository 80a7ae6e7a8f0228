#pragma once

#include <thread>

namespace vx {

// Reads the desktop's font configuration on a worker thread while the toolkit connects to the
// display, so that it is ready when the main view first lays out text instead of being read
// then on the user-interface thread. The configuration is the toolkit's own (the same library
// and the same one configuration); reading it here only makes it ready sooner. Does nothing
// where the toolkit does not use that library.
class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Waits for the reading to end (at once when the toolkit has already needed it).
    void wait();

private:
    std::thread thread_;
};

}  // namespace vx
