#pragma once

#include "base/FileReading.h"
#include "base/FileStamp.h"
#include "base/WorkerThread.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vx {

// What measuring one picture file gave: its size, or the error number measuring failed with.
// A measuring made ahead of its scan (SetReadAhead::MeasureAll) keeps the file's stamp from
// just before it.
struct ReadAheadFile {
    static constexpr int kNotRead = -1;
    int error = kNotRead;
    QSize size;
    std::optional<FileStamp> stamp;
};

// What was measured ahead for one set folder: for each picture name (base + ".bm2", spelled as
// given, in the order of the bases) its size or error, up to and including the first that
// failed; the scan looks every later name up itself. Names not read are kNotRead.
struct ReadAheadSet {
    static constexpr int kMaxBases = 9;  // the sheet and the eight rolls
    QString folder;                      // the set's folder as given
    QStringList bases;                   // the picture names, without extension
    std::array<ReadAheadFile, kMaxBases> files;

    // The result for `base` + ".bm2", once: nothing when it was not read ahead or was taken.
    std::optional<ReadAheadFile> take(const QString& base);
};

// The picture names the scan measures first in every set, without extension: the sheet, then
// the rolls `rollNames`.
QStringList SetPictureNames(const std::array<QString, 8>& rollNames);

// Measures the pictures of the next set folders on worker threads while the caller checks the
// sets one by one in listing order. The workers only open, read and measure files (the pure
// reads the scan would make first, each name as spelled), keeping only each file's size or
// error number, and close every folder they open; every check, message and change of state
// stays with the caller, which takes the sets in order. A set whose reading failed for any
// other reason than a file error is simply read again by the caller. When no thread can be
// started, each set is read when it is taken.
//
// The sets may have been measured long before, at the program's start (MeasureAll, each file
// with its stamp): a worker then uses such a measuring again only while its file still has
// that stamp, which costs a look at the file instead of a read, and measures the file afresh
// otherwise.
class SetReadAhead {
public:
    static constexpr int kAll = std::numeric_limits<int>::max();

    // The set folders `names` of the folder `parent`, in the order they will be taken (each
    // set's folder is JoinPath(parent, name)); `bases` the picture names without extension.
    // The parent is held open for the whole read, and every file opened relative to it. The
    // workers read up to `window` sets ahead of the one taken. `earlier`, when given, is what
    // MeasureAll measured for the same folders.
    SetReadAhead(const QString& parent, const QStringList& names, QStringList bases,
                 int threads = DefaultThreads(), int window = kAll,
                 std::vector<ReadAheadSet> earlier = {});
    ~SetReadAhead();
    SetReadAhead(const SetReadAhead&) = delete;
    SetReadAhead& operator=(const SetReadAhead&) = delete;

    // One worker for every processor but the caller's, between one and eight.
    static int DefaultThreads();
    // The sets' measurings for a scan to come (`earlier` above), in the order of `names`,
    // each file's stamp kept with its measuring: every set's, or those measured by the time
    // `stop` is set (the scan then measures the rest itself). Waits for them.
    static std::vector<ReadAheadSet> MeasureAll(const QString& parent, const QStringList& names,
                                                QStringList bases,
                                                const std::atomic<bool>* stop = nullptr);

    // The reads of set `index` (waiting for them). Sets are taken in increasing order.
    ReadAheadSet take(int index);

private:
    SetReadAhead(const QString& parent, const QStringList& names, QStringList bases, int threads,
                 int window, std::vector<ReadAheadSet> earlier, bool stamped);
    // Set `index`, using what was measured of it `earlier` where its files are unchanged.
    ReadAheadSet read(int index, std::optional<ReadAheadSet> earlier) const;
    // What was measured earlier of set `index`, once. Under mutex_.
    std::optional<ReadAheadSet> takeEarlier(int index);
    void work();

    static constexpr int kBatch = 4;  // the sets a worker takes at a time

    // JoinPath(parent, name) of set `index`, made by the worker that reads it rather than all
    // at once before the first read.
    QString folderOf(int index) const;

    const FolderFiles parent_;
    const QString parentPath_;
    const QStringList names_;
    const QStringList bases_;
    std::mutex mutex_;
    std::condition_variable wake_;   // workers: a set to read, or stop
    std::condition_variable ready_;  // caller: a set was read
    // What the workers read, each set allocated by its worker: a slot costs the caller a
    // pointer, not a set's worth of memory to clear before the first read.
    std::vector<std::unique_ptr<ReadAheadSet>> sets_;
    std::vector<ReadAheadSet> earlier_;
    int window_;
    int next_ = 0;        // the next set a worker reads
    int taken_ = 0;       // the sets before this one were taken
    const bool stamped_;  // for a scan to come: measurings keep their files' stamps
    bool stop_ = false;
    std::vector<WorkerThread> threads_;
};

// The collection's reads made before its scan: the listing of the Shipsets folder `shipsets`
// (`entries`, as FileSystem::ListFolder gave them) and the sets' pictures measured from it
// (SetReadAhead::MeasureAll, the sets in listing order). The scan uses them only when it lists
// the same folder and the same names, and each measuring only while its file is unchanged.
struct CollectionReadAhead {
    QString shipsets;
    QStringList entries;
    std::vector<ReadAheadSet> measured;
};

// The collection of the program in `programDir` read ahead of its scan: Shipsets listed as the
// scan lists it, then the sets' pictures (the sheet and the rolls `rollNames`) measured
// (SetReadAhead::MeasureAll, until `stop` is set). Fails as the listing does.
CollectionReadAhead ReadCollectionAhead(const QString& programDir,
                                        const std::array<QString, 8>& rollNames,
                                        const std::atomic<bool>* stop = nullptr);

}  // namespace vx
