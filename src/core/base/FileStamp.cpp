#include "base/FileStamp.h"

#include "base/FileSystem.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vx {
namespace {

#ifdef _WIN32
FileStamp StampAsSpelled(const QString& path) {
    FileStamp stamp;
    const QFileInfo info(path);
    if (!info.exists()) return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
    return stamp;
}
#else
FileStamp StampFrom(int result, const struct stat& status) {
    FileStamp stamp;
    if (result != 0) return stamp;
    stamp.exists = true;
    stamp.size = static_cast<std::int64_t>(status.st_size);
    stamp.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                     static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    stamp.identity = static_cast<std::uint64_t>(status.st_ino);
    return stamp;
}

bool Missing(int result) {
    return result != 0 && (errno == ENOENT || errno == ENOTDIR);
}
#endif

}  // namespace

FileStamp StampOf(const QString& path) {
#ifdef _WIN32
    return StampAsSpelled(FileSystem::Resolve(path));
#else
    struct stat status {};
    int result = ::stat(QFile::encodeName(path).constData(), &status);
    if (Missing(result)) {
        const QString resolved = FileSystem::Resolve(path);
        if (resolved != path) result = ::stat(QFile::encodeName(resolved).constData(), &status);
    }
    return StampFrom(result, status);
#endif
}

FolderStamps::FolderStamps(const QString& folder) : folder_(folder) {
#ifndef _WIN32
    constexpr int kFolderFlags = O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NONBLOCK;
    fd_ = ::open(QFile::encodeName(folder).constData(), kFolderFlags);
    if (fd_ < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const QString resolved = FileSystem::Resolve(folder);
        if (resolved != folder) {
            fd_ = ::open(QFile::encodeName(resolved).constData(), kFolderFlags);
            if (fd_ >= 0) folder_ = resolved;
        }
    }
#endif
}

FolderStamps::~FolderStamps() {
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_);
#endif
}

FileStamp FolderStamps::of(const QString& name) const {
#ifdef _WIN32
    return StampAsSpelled(JoinPath(folder_, name));
#else
    struct stat status {};
    const QByteArray encoded = QFile::encodeName(name);
    if (fd_ >= 0) return StampFrom(::fstatat(fd_, encoded.constData(), &status, 0), status);
    return StampFrom(::stat(QFile::encodeName(JoinPath(folder_, name)).constData(), &status),
                     status);
#endif
}

}  // namespace vx
