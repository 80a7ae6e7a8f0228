#include "base/WorkerThread.h"

#include <system_error>
#include <utility>

namespace vx {

WorkerThread::WorkerThread(std::function<void()> work) {
    try {
        thread_ = std::thread(std::move(work));
        started_ = true;
    } catch (const std::system_error&) {
        // No thread to spare: the work is left to whoever needs its result.
    }
}

void WorkerThread::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace vx
