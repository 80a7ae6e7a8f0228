#pragma once

#include "base/FileStamp.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class QFile;

namespace vx {

// The start of a file, or all of it, and the file's length.
struct FileBytes {
    QByteArray bytes;
    std::uint64_t size = 0;
};

// Reads up to `limit` bytes from the start of a file, opened only when it is a regular file
// and without blocking (a named pipe or a device under the name never hangs the program). The
// name is tried as spelled first and resolved without regard to case only when that fails, so
// reading many files costs one open apiece. Fails with 53 when the name is missing or is no
// regular file, 70 when the file cannot be opened, 75 when reading fails.
FileBytes ReadRegularFile(const QString& path, std::uint64_t limit = UINT64_MAX);

// A regular file held open to read pieces of it, opened under the rules of ReadRegularFile
// (the same failures). Its length is known before anything is read, so a caller can refuse a
// file too long for it unread.
class RegularFile {
public:
    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // The file's length when it was opened.
    std::uint64_t size() const { return size_; }
    // Up to `length` bytes from `offset`, fewer where the file ends sooner; 75 when reading
    // fails.
    QByteArray readAt(std::uint64_t offset, std::uint64_t length) const;

private:
    std::uint64_t size_ = 0;
    int fd_ = -1;
    std::unique_ptr<QFile> file_;  // Windows
};

// Reads a whole regular file (as ReadRegularFile); 53 when it is missing.
QByteArray ReadWholeFile(const QString& path);

// One folder held open for reading several of its files: each file is opened relative to the
// folder, so the kernel walks the folder's path once and then looks up one name a file,
// instead of walking the whole path for every file. The rules are ReadRegularFile's (regular
// files only, never blocking on a pipe), except that a name is taken exactly as spelled: a
// name missing so fails with 53 and the caller looks it up without regard to case. The
// folder's own path is tried as spelled, then resolved. Where the folder cannot be held open
// (or on Windows) every read falls back to ReadRegularFile on the joined path.
//
// A folder may also be taken inside one held open (the second constructor): its files are then
// opened relative to the outer folder, "name/file", so that the inner folder itself is never
// opened and closed. A scan of thousands of set folders holds their one parent open instead of
// each of them.
class FolderFiles {
public:
    explicit FolderFiles(const QString& folder);
    // The folder `name` (as spelled) inside `parent`, which must outlive it.
    FolderFiles(const FolderFiles& parent, const QString& name);
    ~FolderFiles();
    FolderFiles(const FolderFiles&) = delete;
    FolderFiles& operator=(const FolderFiles&) = delete;

    const QString& folder() const { return folder_; }
    FileBytes read(const QString& name, std::uint64_t limit = UINT64_MAX) const;
    // The stamp of the file `name`, taken as spelled (FileStamp.cpp).
    FileStamp stamp(const QString& name) const;

private:
    // Opens folder_ as spelled, else resolved (folder_ then the resolved path).
    void open();
    // The name of `name` for the calls relative to fd_.
    QByteArray relative(const QString& name) const;

    QString folder_;
    int fd_ = -1;
    bool ownsFd_ = true;
    QByteArray prefix_;  // "name/" inside a parent's folder, else empty
};

}  // namespace vx
