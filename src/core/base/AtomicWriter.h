#pragma once

#include "base/Error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

class QFile;
class QIODevice;

namespace vx {

// True for a file the program must not replace: the owner may not write it (the read-only
// attribute on Windows), whoever runs the program.
bool IsReadOnly(const QString& path);

// How the writer fails: a classic number (75 refused or no access, 76 folder missing, 61 disk
// full), the system's error code behind it, and whether the file was already open and being
// written when it happened (false: it could not be made or opened at all).
class WriteError : public Error {
public:
    WriteError(int number, int systemCode, bool whileWriting);
    int systemCode() const noexcept { return systemCode_; }
    bool whileWriting() const noexcept { return whileWriting_; }

private:
    int systemCode_;
    bool whileWriting_;
};

// The step that writes one block of a file. Tests put in their own to make a write fail or
// come up short; the default writes to the device. Returns the bytes written, -1 on failure.
class WriteStep {
public:
    virtual ~WriteStep() = default;
    virtual std::int64_t write(QIODevice& file, const char* data, std::int64_t size) const;
    // Called before each file of a journaled commit or its repair is replaced (renamed over,
    // written in place or removed). Tests stop there, as a kill would.
    virtual void beforeReplace(const QString& target) const;
};

// A file written in full beside its target, waiting to replace it. Until commit() the target
// is untouched; a StagedFile that is destroyed without commit() removes its temporary file.
class StagedFile {
public:
    StagedFile() = default;
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    // Replaces the target with the staged file: a rename, or, where no temporary file could be
    // made beside the target, an overwrite in place that first reserves the room it needs and
    // puts the old bytes back when a write fails. Fails with a WriteError; the target then
    // keeps its old content. A rename is made durable by syncing the target's folder, unless
    // the caller syncs it once after several (FolderSync::Later).
    enum class FolderSync { Now, Later };
    void commit(FolderSync sync = FolderSync::Now);
    // Flushes to disk a file staged with its flush deferred (Flush::Later); nothing for one
    // flushed already. Fails with a WriteError naming the target (the temporary file stays,
    // for discard() or the destructor to remove). commit() flushes first where it was not.
    void flush();
    // Removes the temporary file; the target stays as it was.
    void discard() noexcept;
    // Lets go of the temporary file without removing it, for a caller that has recorded it
    // to finish the commit later.
    void release() noexcept;

    const QString& target() const { return target_; }
    // The complete file waiting beside the target; empty when it is to be written in place
    // (or once committed or discarded).
    const QString& temporary() const { return temporary_; }
    // Whether commit() overwrites the target in place, and with what.
    bool inPlace() const { return inPlace_; }
    const QByteArray& inPlaceContent() const { return direct_; }

    // Whether the temporary file is complete but not yet flushed to disk.
    enum class Flush { Now, Later };

private:
    friend StagedFile StageFile(const QString&, std::initializer_list<QByteArrayView>,
                                const WriteStep*, Flush);
    QString target_;     // the resolved target path, in its spelling on disk
    QString temporary_;  // the temporary file beside it; empty once committed or discarded
    std::unique_ptr<QFile> unflushed_;  // the temporary file, open until flush()
    QByteArray direct_;  // the content, kept only when the target is to be written in place
    bool inPlace_ = false;
    const WriteStep* step_ = nullptr;
};

// Writes the blocks, in order, to a temporary file beside `path` (the name matched without
// regard to case) and flushes it to disk; every write and the flush are checked. The
// temporary file has a transient name of this run (base/Leftovers.h), so that one a killed
// run leaves is known as a leftover. An existing target's mode bits are given to the new
// file. Fails with a WriteError: 75 for a read-only target, a folder or a symbolic link at
// the target, 76 when the folder is missing, 61 when the disk is full (or the file may grow
// no further); nothing is left behind then. Where no temporary file can be made beside a
// writable target, the content is kept for an overwrite in place at commit().
//
// With Flush::Later the file is written and its way to the disk begun (on Linux), but the
// flush waits for flush() (or commit()): a caller staging several files flushes them all once
// all are written, so that the disk writes them side by side while the caller goes on instead
// of one after another. A failing flush then fails flush().
[[nodiscard]] StagedFile StageFile(const QString& path,
                                   std::initializer_list<QByteArrayView> blocks,
                                   const WriteStep* step = nullptr,
                                   StagedFile::Flush flush = StagedFile::Flush::Now);

// StageFile and commit in one: the old file or the new one, never half of one.
void WriteFileAtomically(const QString& path, QByteArrayView bytes,
                         const WriteStep* step = nullptr);

// Makes the entries of a folder (a file renamed into it, a folder renamed in) last through a
// power failure. Best effort: a file system that cannot sync a folder has nothing more to do.
void SyncFolder(const QString& folder);

// The one rename that puts a complete file in place of another (the system's replacing move;
// the caller syncs the folder). Fails with a WriteError naming `to`.
void RenameOver(const QString& from, const QString& to);

// Syncs each folder of `files` once (SyncFolder), in the order they first appear.
void SyncFolders(const QStringList& files);

// Flushes every staged file, then commits them in order, then syncs each of their folders once.
// Call it only once all of them were staged, so that a failure while composing, staging or
// flushing leaves every target as it was.
void CommitAll(std::vector<StagedFile>& files);

}  // namespace vx
