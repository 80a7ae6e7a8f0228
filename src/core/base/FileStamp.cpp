#include "base/FileStamp.h"

#include "base/FileSystem.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <sys/stat.h>

#include <cerrno>
#endif

namespace vx {

FileStamp StampOf(const QString& path) {
    FileStamp stamp;
#ifdef _WIN32
    const QFileInfo info(FileSystem::Resolve(path));
    if (!info.exists()) return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
#else
    struct stat status {};
    int result = ::stat(QFile::encodeName(path).constData(), &status);
    if (result != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const QString resolved = FileSystem::Resolve(path);
        if (resolved != path) result = ::stat(QFile::encodeName(resolved).constData(), &status);
    }
    if (result != 0) return stamp;
    stamp.exists = true;
    stamp.size = static_cast<std::int64_t>(status.st_size);
    stamp.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                     static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    stamp.identity = static_cast<std::uint64_t>(status.st_ino);
#endif
    return stamp;
}

}  // namespace vx
