#include "collection/ReadAhead.h"

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Pictures.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace vx {
namespace {

QString PictureName(const QString& base) {
    return base + QStringLiteral(".bm2");
}

}  // namespace

std::optional<ReadAheadFile> ReadAheadSet::take(const QString& base) {
    const qsizetype at = bases.indexOf(base);
    if (at < 0 || at >= kMaxBases) return std::nullopt;
    ReadAheadFile file = std::exchange(files[static_cast<size_t>(at)], ReadAheadFile{});
    if (file.error == ReadAheadFile::kNotRead) return std::nullopt;
    if (file.stamp && StampOf(JoinPath(folder, PictureName(base))) != *file.stamp)
        return std::nullopt;
    return file;
}

QStringList SetPictureNames(const std::array<QString, 8>& rollNames) {
    QStringList names{QStringLiteral("ships")};
    for (const QString& roll : rollNames) names.push_back(roll);
    return names;
}

int SetReadAhead::DefaultThreads() {
    const int processors = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(processors - 1, 1, 8);
}

SetReadAhead::SetReadAhead(QStringList folders, QStringList bases, int threads, int window,
                           Start start)
    : folders_(std::move(folders)),
      bases_(std::move(bases)),
      sets_(static_cast<size_t>(folders_.size())),
      window_(std::max(window, 1)),
      stamped_(start == Start::BeforeTheScan) {
    threads_.reserve(
        static_cast<size_t>(std::min<qsizetype>(folders_.size(), std::max(threads, 0))));
    for (int t = 0; t < threads && t < folders_.size(); ++t) {
        // Fewer threads, or none: take() reads what no worker did.
        if (!threads_.emplace_back([this] { work(); }).started()) {
            threads_.pop_back();
            break;
        }
    }
}

SetReadAhead::~SetReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    threads_.clear();  // joins them
}

ReadAheadSet SetReadAhead::read(int index) const {
    ReadAheadSet set;
    set.folder = folders_[index];
    set.bases = bases_;
    try {
        // The folder is held open only while its files are read.
        const FolderFiles folder(set.folder);
        const qsizetype count = std::min<qsizetype>(bases_.size(), ReadAheadSet::kMaxBases);
        for (qsizetype k = 0; k < count; ++k) {
            ReadAheadFile& file = set.files[static_cast<size_t>(k)];
            const QString name = PictureName(bases_[k]);
            // The stamp comes first: a file changed while it is measured then no longer has
            // it, and is measured again when taken.
            if (stamped_) file.stamp = StampOf(JoinPath(set.folder, name));
            try {
                file.size = PictureSize(folder, name);
                file.error = 0;
            } catch (const Error& e) {
                // The scan goes no further with this folder's names as spelled.
                file.error = e.number();
                break;
            }
        }
    } catch (...) {
        // Out of memory or the like: the caller reads the set itself.
        set.files = {};
    }
    return set;
}

void SetReadAhead::work() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (next_ >= static_cast<int>(sets_.size()) || next_ - taken_ >= window_) {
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
    // Workers wait for the caller only when they are a whole window ahead of it.
    if (next_ < static_cast<int>(sets_.size()) && next_ - index >= window_) wake_.notify_all();
    return set;
}

void SetReadAhead::restartAfter(int index) {
    {
        const std::lock_guard lock(mutex_);
        ++epoch_;
        for (size_t i = static_cast<size_t>(index + 1); i < sets_.size(); ++i) sets_[i].reset();
        next_ = index + 1;
        taken_ = index + 1;
        window_ = kWindow;
    }
    wake_.notify_all();
}

}  // namespace vx
