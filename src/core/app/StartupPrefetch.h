#pragma once

#include "base/FileStamp.h"
#include "collection/ReadAhead.h"

#include <QString>

#include <atomic>
#include <optional>

namespace vx {

// The program's folder as the toolkit will give it (QCoreApplication::applicationDirPath),
// known before the toolkit starts: on Linux the folder of /proc/self/exe, on Windows that of
// the program's module. Empty where the system does not tell it that way.
QString ProgramFolderBeforeToolkit();

// What start-up will read first, read from the very start of the program while the toolkit
// starts: the game's sheet (the settings file read and the sheet looked up as start-up reads
// and looks them up, then the sheet loaded) and the collection's reads (the Shipsets folder
// listed as the scan lists it, then every set's pictures measured on worker threads). Nothing
// is written, shown or changed, and whatever cannot be read is simply left to start-up, which
// reads it with its messages. Each result is handed over once, with what it was read from, so
// that start-up uses it only while that is what it would read itself: the sheet while its path
// is the one shown and the file keeps its stamp (FileStamp), the collection's reads while the
// scan lists the same names, each measuring while its file keeps its stamp.
class StartupPrefetch {
public:
    // Starts reading for the program in `programDir`; nothing is read when it is empty or no
    // thread can be started.
    explicit StartupPrefetch(QString programDir);
    ~StartupPrefetch() = default;
    StartupPrefetch(const StartupPrefetch&) = delete;
    StartupPrefetch& operator=(const StartupPrefetch&) = delete;

    // The game's sheet, for DisplayCurrent; waits for the reads. Nothing when it could not be
    // read, or the second time.
    std::optional<StampedPicture> takeSheet();
    // The collection's reads, for the scan at start-up: the listing and the sets measured so
    // far (the measuring stops here; the scan measures the rest). Nothing when the folder could
    // not be listed, or the second time.
    std::optional<CollectionReadAhead> takeCollection();

private:
    void readSheet();
    void readCollection();

    const QString programDir_;
    std::optional<StampedPicture> sheet_;
    std::optional<CollectionReadAhead> collection_;
    std::atomic<bool> stop_{false};  // the collection's measuring ends
    // Last: they read into the members above.
    WorkerThread sheetReader_;
    WorkerThread collectionReader_;
};

}  // namespace vx
