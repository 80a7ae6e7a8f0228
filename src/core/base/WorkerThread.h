#pragma once

#include <functional>
#include <thread>

namespace vx {

// Work run on a thread of its own that only makes later work quicker: what it reads would
// otherwise be read on the spot when first needed. Where no thread can be started the work does
// not run at all, and whoever needs its result does the work then. The thread is joined by
// wait() and at the latest on destruction.
class WorkerThread {
public:
    WorkerThread() = default;
    explicit WorkerThread(std::function<void()> work);
    ~WorkerThread() { wait(); }
    WorkerThread(WorkerThread&&) = default;
    WorkerThread& operator=(WorkerThread&&) = delete;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Whether the work runs (or ran) on its thread.
    bool started() const { return started_; }
    // Waits for the work to end; at once when it did not start.
    void wait();

private:
    std::thread thread_;
    bool started_ = false;
};

}  // namespace vx
