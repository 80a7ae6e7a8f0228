/*
 * Takes a file's stamp from one metadata query, without reading its contents. StampOf cuts a path
 * into folder and name, opens the folder as a temporary FolderFiles and asks it for the stamp; a
 * miss leads to one more try under the resolved path. Any failed lookup ends as the default stamp,
 * so callers test `exists` rather than catch an error.
 */
#include "base/FileStamp.h"

#include "base/FileSystem.h"
#include "base/WindowsApi.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <QDir>

#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace vx {

FileStamp StampOf(const QString& path) {
    // The folder's path is walked once more than a plain stat would: one place reads stamps.
    const auto of = [](const QString& file) {
        // `cut` ends just past the last separator: "a/b.png" gives "a/" and "b.png", while a bare
        // "b.png" leaves it 0 and the folder becomes ".".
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
    // The file's number on its volume comes only from a handle, opened to read nothing.
    const std::wstring native = QDir::toNativeSeparators(JoinPath(folder_, name)).toStdWString();
    FileStamp stamp;
    const HANDLE file = ::CreateFileW(native.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return stamp;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
    if (!known) return stamp;
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined; high 1 and low 5
    // give 4294967301.
    const auto join = [](DWORD high, DWORD low) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    };
    // File times count 100 ns from 1601; 11644473600 s lie between then and 1970.
    constexpr std::int64_t kTicksTo1970 = 116444736000000000;
    stamp.exists = true;
    stamp.size = static_cast<std::int64_t>(join(info.nFileSizeHigh, info.nFileSizeLow));
    // The subtraction must come first: present-day tick counts times 100 would overflow 64 signed
    // bits.
    stamp.modified = (static_cast<std::int64_t>(join(info.ftLastWriteTime.dwHighDateTime,
                                                     info.ftLastWriteTime.dwLowDateTime)) -
                      kTicksTo1970) *
                     100;
    stamp.identity = join(info.nFileIndexHigh, info.nFileIndexLow);
    return stamp;
#else
    struct stat status {};
    // Flag 0 follows symbolic links, as stat does, so both branches describe the link's target.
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
