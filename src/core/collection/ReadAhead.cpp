#include "collection/ReadAhead.h"

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Pictures.h"
#include "ships/ShipGraphics.h"

#include <algorithm>
#include <array>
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

SetReadAhead::SetReadAhead(const QString& parent, const QStringList& names, QStringList bases,
                           int threads, int window, std::vector<ReadAheadSet> earlier)
    : SetReadAhead(parent, names, std::move(bases), threads, window, std::move(earlier), false) {}

SetReadAhead::SetReadAhead(const QString& parent, const QStringList& names, QStringList bases,
                           int threads, int window, std::vector<ReadAheadSet> earlier, bool stamped)
    : parent_(parent),
      parentPath_(parent),
      names_(names),
      bases_(std::move(bases)),
      sets_(static_cast<size_t>(names_.size())),
      earlier_(std::move(earlier)),
      window_(std::max(window, 1)),
      stamped_(stamped) {
    threads_.reserve(static_cast<size_t>(std::min<qsizetype>(names_.size(), std::max(threads, 0))));
    for (int t = 0; t < threads && t < names_.size(); ++t) {
        // Fewer threads, or none: take() reads what no worker did.
        if (!threads_.emplace_back([this] { work(); }).started()) {
            threads_.pop_back();
            break;
        }
    }
}

QString SetReadAhead::folderOf(int index) const {
    return JoinPath(parentPath_, names_[index]);
}

SetReadAhead::~SetReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    threads_.clear();  // joins them
}

std::vector<ReadAheadSet> SetReadAhead::MeasureAll(const QString& parent, const QStringList& names,
                                                   QStringList bases,
                                                   const std::atomic<bool>* stop) {
    const int count = static_cast<int>(names.size());
    SetReadAhead reads(parent, names, std::move(bases), DefaultThreads(), kAll, {}, true);
    std::vector<ReadAheadSet> all;
    all.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count && !(stop && *stop); ++i) all.push_back(reads.take(i));
    return all;
}

std::optional<ReadAheadSet> SetReadAhead::takeEarlier(int index) {
    if (index >= static_cast<int>(earlier_.size())) return std::nullopt;
    ReadAheadSet& earlier = earlier_[static_cast<size_t>(index)];
    if (earlier.folder != folderOf(index)) return std::nullopt;
    return std::exchange(earlier, ReadAheadSet{});
}

ReadAheadSet SetReadAhead::read(int index, std::optional<ReadAheadSet> earlier) const {
    ReadAheadSet set;
    set.folder = folderOf(index);
    set.bases = bases_;
    try {
        // The set's files are opened relative to the parent folder held open, so that the
        // set's own folder costs no open and close.
        const FolderFiles files(parent_, names_[index]);
        const qsizetype count = std::min<qsizetype>(bases_.size(), ReadAheadSet::kMaxBases);
        for (qsizetype k = 0; k < count; ++k) {
            ReadAheadFile& file = set.files[static_cast<size_t>(k)];
            const QString name = PictureName(bases_[k]);
            std::optional<FileStamp> now;
            // The stamp comes before the measuring: a file changed while it is measured then
            // no longer has it.
            if (stamped_ || earlier) now = files.stamp(name);
            const ReadAheadFile* before =
                earlier ? &earlier->files[static_cast<size_t>(k)] : nullptr;
            if (before && before->error != ReadAheadFile::kNotRead && before->stamp == now) {
                file = *before;
            } else {
                file.stamp = now;
                try {
                    file.size = PictureSize(files, name);
                    file.error = 0;
                } catch (const Error& e) {
                    file.error = e.number();
                }
            }
            if (!stamped_) file.stamp.reset();
            // The scan goes no further with this folder's names as spelled.
            if (file.error != 0) break;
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
        // Every set is someone's already: the worker ends now rather than wait to be joined.
        if (next_ >= static_cast<int>(sets_.size())) return;
        if (next_ - taken_ >= window_) {
            wake_.wait(lock);
            continue;
        }
        // A few sets at a time: the workers and the caller then meet at the lock once for
        // them all instead of once a set.
        const int first = next_;
        const int count =
            std::min({kBatch, static_cast<int>(sets_.size()) - first, window_ - (first - taken_)});
        next_ += count;
        std::array<std::optional<ReadAheadSet>, kBatch> earlier;
        for (int i = 0; i < count; ++i) earlier[static_cast<size_t>(i)] = takeEarlier(first + i);
        lock.unlock();
        std::array<std::unique_ptr<ReadAheadSet>, kBatch> done;
        for (int i = 0; i < count; ++i)
            done[static_cast<size_t>(i)] = std::make_unique<ReadAheadSet>(
                read(first + i, std::move(earlier[static_cast<size_t>(i)])));
        lock.lock();
        for (int i = 0; i < count; ++i)
            if (first + i >= taken_)
                sets_[static_cast<size_t>(first + i)] = std::move(done[static_cast<size_t>(i)]);
        ready_.notify_all();
    }
}

ReadAheadSet SetReadAhead::take(int index) {
    std::unique_lock lock(mutex_);
    taken_ = index;
    // A set no worker has begun is read here, which also keeps the scan going without threads.
    if (threads_.empty() || index >= next_) {
        if (next_ <= index) next_ = index + 1;
        std::optional<ReadAheadSet> earlier = takeEarlier(index);
        lock.unlock();
        ReadAheadSet set = read(index, std::move(earlier));
        lock.lock();
        taken_ = index + 1;
        wake_.notify_all();
        return set;
    }
    ready_.wait(lock, [&] { return sets_[static_cast<size_t>(index)] != nullptr; });
    ReadAheadSet set = std::move(*sets_[static_cast<size_t>(index)]);
    sets_[static_cast<size_t>(index)].reset();
    taken_ = index + 1;
    // Workers wait for the caller only when they are a whole window ahead of it.
    if (next_ < static_cast<int>(sets_.size()) && next_ - index >= window_) wake_.notify_all();
    return set;
}

CollectionReadAhead ReadCollectionAhead(const QString& programDir,
                                        const std::array<QString, 8>& rollNames,
                                        const std::atomic<bool>* stop) {
    CollectionReadAhead collection;
    collection.shipsets = JoinPath(programDir, QStringLiteral("ShipSets"));
    collection.entries = FileSystem().ListFolder(collection.shipsets);
    QStringList names;
    names.reserve(collection.entries.size());
    for (const QString& name : collection.entries)
        if (name != u"." && name != u"..") names.push_back(name);
    collection.measured =
        SetReadAhead::MeasureAll(SetsFolderIn(programDir), names, SetPictureNames(rollNames), stop);
    return collection;
}

}  // namespace vx
