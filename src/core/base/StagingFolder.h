#pragma once

#include "base/Leftovers.h"

#include <QString>

namespace vx {

// A hidden folder in which a new folder (a set of the collection) is put together beside the
// place it is meant for, and renamed into place only once it is complete, so that nobody
// reading the parent ever finds it half made. Its name is a transient one of this run, so a
// run killed while it is there leaves it to RemoveLeftovers; otherwise it goes, with all it
// holds, when it goes unplaced.
class StagingFolder {
public:
    StagingFolder() = default;
    // Makes the hidden folder in `parent`. Fails as FileSystem::CreateFolder does (76 when
    // `parent` is missing).
    StagingFolder(const QString& parent, TransientKind kind);
    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&& other) noexcept;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    ~StagingFolder() { discard(); }

    bool isEmpty() const { return path_.isEmpty(); }
    const QString& path() const { return path_; }

    // Flushes the folder's entries to disk (the writer flushed each file) and renames it to
    // `target`, never over an existing entry: fails with 58 when the name is taken, and with
    // the system's reason naming `target` otherwise, the folder then staying as it was. Once
    // placed it is no longer this object's. The caller flushes the parent (SyncFolder) once
    // its last folder is placed, so that many placings cost one flush.
    void placeAs(const QString& target);

    // Takes a folder this object placed back out of its place: renames `placed` to a hidden
    // name of this run beside it, never over an existing entry, and holds it again, so that
    // discard() removes it. Fails as placeAs does, the folder then staying placed.
    void takeBack(const QString& placed);

    // Removes the folder with all it holds (links removed as links), if it is still here.
    void discard() noexcept;

private:
    QString path_;
};

}  // namespace vx
