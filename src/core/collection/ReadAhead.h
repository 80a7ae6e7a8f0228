#pragma once

#include "base/FileSystem.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vx {

// The start of one picture file read ahead, or the error number reading it failed with.
struct ReadAheadFile {
    int error = 0;
    FileBytes start;
};

// What was read ahead for one set folder: the folder held open, and for each name tried as
// spelled (base + ".bm2", then base + ".bmp" when that is missing) its first bytes or error.
struct ReadAheadSet {
    std::unique_ptr<FolderFiles> folder;
    QHash<QString, ReadAheadFile> files;
};

// Reads the picture headers of the next set folders on a few worker threads while the caller
// checks the sets one by one in listing order. The workers only open and read files (the
// pure reads the scan would make first, each name as spelled); every check, message and
// change of state stays with the caller, which takes the sets in order. A set whose read
// failed for any other reason than a missing name is simply read again by the caller. When
// no thread can be started, each set is read when it is taken.
class SetReadAhead {
public:
    // `folders` in the order they will be taken; `bases` the picture names without extension.
    SetReadAhead(QStringList folders, QStringList bases, int threads = 3);
    ~SetReadAhead();
    SetReadAhead(const SetReadAhead&) = delete;
    SetReadAhead& operator=(const SetReadAhead&) = delete;

    // The reads of set `index` (waiting for them). Sets are taken in increasing order.
    ReadAheadSet take(int index);
    // Forgets what was read for the sets after `index` and reads them afresh: after the player
    // was shown a message, files may have changed while it was open.
    void restartAfter(int index);

private:
    static constexpr int kWindow = 32;  // sets read at most ahead of the one taken

    ReadAheadSet read(int index) const;
    void work();

    const QStringList folders_;
    const QStringList bases_;
    std::mutex mutex_;
    std::condition_variable wake_;   // workers: a set to read, or stop
    std::condition_variable ready_;  // caller: a set was read
    std::vector<std::optional<ReadAheadSet>> sets_;
    int next_ = 0;   // the next set a worker reads
    int taken_ = 0;  // the sets before this one were taken
    int epoch_ = 0;  // counts restarts; reads begun before one are dropped
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace vx
