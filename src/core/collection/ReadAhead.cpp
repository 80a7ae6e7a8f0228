#include "collection/ReadAhead.h"

#include "base/BitmapCodec.h"
#include "base/Error.h"

#include <system_error>
#include <utility>

namespace vx {

SetReadAhead::SetReadAhead(QStringList folders, QStringList bases, int threads)
    : folders_(std::move(folders)),
      bases_(std::move(bases)),
      sets_(static_cast<size_t>(folders_.size())) {
    try {
        for (int t = 0; t < threads && t < folders_.size(); ++t)
            threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: take() reads what no worker did.
    }
}

SetReadAhead::~SetReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

ReadAheadSet SetReadAhead::read(int index) const {
    ReadAheadSet set;
    try {
        set.folder = std::make_unique<FolderFiles>(folders_[index]);
        for (const QString& base : bases_) {
            for (const char* extension : {".bm2", ".bmp"}) {
                const QString name = base + QLatin1String(extension);
                ReadAheadFile file;
                try {
                    file.start = set.folder->read(name, kBitmapHeaderBytes);
                } catch (const Error& e) {
                    file.error = e.number();
                }
                set.files.insert(name, std::move(file));
                if (set.files[name].error != err::FileNotFound) break;
            }
        }
    } catch (...) {
        // Out of memory or the like: the caller reads the set itself.
        set.files.clear();
    }
    return set;
}

void SetReadAhead::work() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (next_ >= static_cast<int>(sets_.size()) || next_ >= taken_ + kWindow) {
            wake_.wait(lock);
            continue;
        }
        const int index = next_++;
        const int epoch = epoch_;
        lock.unlock();
        ReadAheadSet set = read(index);
        lock.lock();
        if (epoch == epoch_ && index >= taken_) {
            sets_[static_cast<size_t>(index)] = std::move(set);
            ready_.notify_all();
        }
    }
}

ReadAheadSet SetReadAhead::take(int index) {
    std::unique_lock lock(mutex_);
    taken_ = index;
    // A set no worker has begun is read here, which also keeps the scan going without threads.
    if (threads_.empty() || index >= next_) {
        if (next_ <= index) next_ = index + 1;
        lock.unlock();
        ReadAheadSet set = read(index);
        lock.lock();
        taken_ = index + 1;
        wake_.notify_all();
        return set;
    }
    ready_.wait(lock, [&] { return sets_[static_cast<size_t>(index)].has_value(); });
    ReadAheadSet set = std::move(*sets_[static_cast<size_t>(index)]);
    sets_[static_cast<size_t>(index)].reset();
    taken_ = index + 1;
    wake_.notify_all();
    return set;
}

void SetReadAhead::restartAfter(int index) {
    {
        const std::lock_guard lock(mutex_);
        ++epoch_;
        for (size_t i = static_cast<size_t>(index) + 1; i < sets_.size(); ++i) sets_[i].reset();
        next_ = index + 1;
        taken_ = index + 1;
    }
    wake_.notify_all();
}

}  // namespace vx
