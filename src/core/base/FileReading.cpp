#include "base/FileReading.h"

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/WindowsApi.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <limits>

#ifdef _WIN32
#include <QDir>

#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vx {

#ifndef _WIN32
namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

[[noreturn]] void RaiseOpenFailure(int error) {
    Raise(error == EACCES || error == EPERM ? err::PermissionDenied : err::FileNotFound);
}

// Reads up to `limit` bytes of an open file, which is closed in every case; a file that is
// not regular counts as missing.
FileBytes ReadOpenFile(int fd, std::uint64_t limit) {
    FileBytes result;
    // The fd is at hand, so this costs no path walk; it is what tells a regular file from a
    // pipe or device, and gives the length the measuring of a picture needs.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        Raise(err::FileNotFound);
    }
    result.size = static_cast<std::uint64_t>(status.st_size);
    const std::uint64_t wanted = std::min(limit, result.size);
    if (wanted > static_cast<std::uint64_t>(std::numeric_limits<qsizetype>::max() / 2)) {
        ::close(fd);
        Raise(err::PathFileAccess);
    }
    result.bytes.resize(static_cast<qsizetype>(wanted));
    std::uint64_t got = 0;
    while (got < wanted) {
        const ssize_t n = ::read(fd, result.bytes.data() + got, wanted - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            Raise(err::PathFileAccess);
        }
        if (n == 0) break;  // the file shrank since fstat
        got += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    result.bytes.resize(static_cast<qsizetype>(got));
    if (got < wanted) result.size = got;
    return result;
}

// Opens a file for reading without blocking (O_NONBLOCK: opening a named pipe for reading
// would otherwise wait for a writer for good), the name as spelled first and resolved only
// when that misses.
int OpenForReading(const QString& path) {
    int fd = ::open(QFile::encodeName(path).constData(), kReadFlags);
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const QString target = FileSystem::Resolve(path);
        if (target != path) fd = ::open(QFile::encodeName(target).constData(), kReadFlags);
    }
    if (fd < 0) RaiseOpenFailure(errno);
    return fd;
}

}  // namespace
#endif

RegularFile::RegularFile(const QString& path) {
#ifdef _WIN32
    // Held open, read piece by piece: the length is known before any byte is read.
    file_ = std::make_unique<QFile>(FileSystem::Resolve(path));
    if (!QFileInfo(file_->fileName()).isFile()) Raise(err::FileNotFound);
    if (!file_->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) Raise(err::PermissionDenied);
    size_ = static_cast<std::uint64_t>(file_->size());
#else
    fd_ = OpenForReading(path);
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd_);
        Raise(err::FileNotFound);
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
#endif
}

RegularFile::~RegularFile() {
#ifndef _WIN32
    ::close(fd_);
#endif
}

QByteArray RegularFile::readAt(std::uint64_t offset, std::uint64_t length) const {
    if (offset >= size_) return {};
    length = std::min(length, size_ - offset);
    if (length > static_cast<std::uint64_t>(std::numeric_limits<qsizetype>::max() / 2))
        Raise(err::PathFileAccess);
#ifdef _WIN32
    if (!file_->seek(static_cast<qint64>(offset))) Raise(err::PathFileAccess);
    QByteArray bytes = file_->read(static_cast<qint64>(length));
    if (file_->error() != QFileDevice::NoError) Raise(err::PathFileAccess);
    return bytes;
#else
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    std::uint64_t got = 0;
    while (got < length) {
        const ssize_t n =
            ::pread(fd_, bytes.data() + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Raise(err::PathFileAccess);
        if (n == 0) break;  // the file shrank since it was opened
        got += static_cast<std::uint64_t>(n);
    }
    bytes.resize(static_cast<qsizetype>(got));
    return bytes;
#endif
}

FileBytes ReadRegularFile(const QString& path, std::uint64_t limit) {
#ifdef _WIN32
    FileBytes result;
    QFile file(path);  // the system finds the name in any case
    if (!QFileInfo(file.fileName()).isFile()) Raise(err::FileNotFound);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        // A file another program holds open without letting others read it is named so.
        const HANDLE probe =
            ::CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        if (probe != INVALID_HANDLE_VALUE)
            ::CloseHandle(probe);
        else if (::GetLastError() == ERROR_SHARING_VIOLATION)
            RaiseFor(err::PermissionDenied, path, EBUSY);
        Raise(err::PermissionDenied);
    }
    result.size = static_cast<std::uint64_t>(file.size());
    result.bytes = file.read(static_cast<qint64>(std::min<std::uint64_t>(limit, result.size)));
    if (file.error() != QFileDevice::NoError) Raise(err::PathFileAccess);
    return result;
#else
    return ReadOpenFile(OpenForReading(path), limit);
#endif
}

FolderFiles::FolderFiles(const QString& folder) : folder_(folder) {
    open();
}

FolderFiles::FolderFiles(const FolderFiles& parent, const QString& name)
    : folder_(JoinPath(parent.folder_, name)) {
    if (parent.fd_ < 0) {
        open();
        return;
    }
    fd_ = parent.fd_;
    ownsFd_ = false;
    prefix_ = parent.prefix_ + QFile::encodeName(name) + '/';
}

void FolderFiles::open() {
#ifndef _WIN32
    constexpr int kFolderFlags = O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NONBLOCK;
    fd_ = ::open(QFile::encodeName(folder_).constData(), kFolderFlags);
    if (fd_ < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const QString resolved = FileSystem::Resolve(folder_);
        if (resolved != folder_) {
            fd_ = ::open(QFile::encodeName(resolved).constData(), kFolderFlags);
            if (fd_ >= 0) folder_ = resolved;
        }
    }
#endif
}

FolderFiles::~FolderFiles() {
#ifndef _WIN32
    if (fd_ >= 0 && ownsFd_) ::close(fd_);
#endif
}

QByteArray FolderFiles::relative(const QString& name) const {
    return prefix_.isEmpty() ? QFile::encodeName(name) : prefix_ + QFile::encodeName(name);
}

FileBytes FolderFiles::read(const QString& name, std::uint64_t limit) const {
#ifndef _WIN32
    if (fd_ >= 0) {
        const int fd = ::openat(fd_, relative(name).constData(), kReadFlags);
        if (fd < 0) RaiseOpenFailure(errno);
        return ReadOpenFile(fd, limit);
    }
#endif
    return ReadRegularFile(JoinPath(folder_, name), limit);
}

QByteArray ReadWholeFile(const QString& path) {
    return ReadRegularFile(path).bytes;
}

}  // namespace vx
