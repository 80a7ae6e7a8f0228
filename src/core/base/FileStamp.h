#pragma once

#include <QImage>
#include <QString>

#include <cstdint>

namespace vx {

// What a file is, as far as a read of it can tell: whether it is there, its length, when it
// was last written and which file on disk it is. A file rewritten, replaced or removed since
// has another stamp; only a rewrite to the same length within one tick of the file system's
// clock keeps it. What was read of a file ahead of its use is used only while the file still
// has the stamp it had when it was read.
struct FileStamp {
    bool exists = false;
    std::int64_t size = 0;
    std::int64_t modified = 0;   // nanoseconds since the epoch
    std::uint64_t identity = 0;  // the file's number on its device, where the system has one

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file `path` as it is now; the name is matched without regard to letter
// case when it is missing as spelled, as reading it would match it. A name that cannot be
// looked at has the stamp of a missing file. (FolderFiles::stamp gives the stamps of the files
// of a folder held open.)
FileStamp StampOf(const QString& path);

// A picture read ahead of its use from the file `path`, which then had the stamp `stamp`.
struct StampedPicture {
    QString path;
    FileStamp stamp;
    QImage picture;

    // Whether it is still what reading `wanted` now would give: the same path and the file
    // still has its stamp.
    bool holdsFor(const QString& wanted) const { return wanted == path && StampOf(path) == stamp; }
};

}  // namespace vx
