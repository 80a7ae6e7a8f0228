#include "base/FileStamp.h"

#include "base/FileSystem.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace vx {

FileStamp StampOf(const QString& path) {
    // The folder's path is walked once more than a plain stat would: one place reads stamps.
    const auto of = [](const QString& file) {
        qsizetype cut = file.size();
        while (cut > 0 && !IsPathSeparator(file[cut - 1])) --cut;
        return FolderFiles(cut > 0 ? file.left(cut) : QStringLiteral(".")).stamp(file.mid(cut));
    };
    FileStamp stamp = of(path);
    if (!stamp.exists) {
        const QString resolved = FileSystem::Resolve(path);
        if (resolved != path) stamp = of(resolved);
    }
    return stamp;
}

FileStamp FolderFiles::stamp(const QString& name) const {
#ifdef _WIN32
    const QFileInfo info(JoinPath(folder_, name));
    FileStamp stamp;
    if (!info.exists()) return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modified = info.lastModified().toMSecsSinceEpoch() * 1000000;
    return stamp;
#else
    struct stat status {};
    const int result =
        fd_ >= 0 ? ::fstatat(fd_, relative(name).constData(), &status, 0)
                 : ::stat(QFile::encodeName(JoinPath(folder_, name)).constData(), &status);
    FileStamp stamp;
    if (result != 0) return stamp;
    stamp.exists = true;
    stamp.size = static_cast<std::int64_t>(status.st_size);
    stamp.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 +
                     static_cast<std::int64_t>(status.st_mtim.tv_nsec);
    stamp.identity = static_cast<std::uint64_t>(status.st_ino);
    return stamp;
#endif
}

}  // namespace vx
