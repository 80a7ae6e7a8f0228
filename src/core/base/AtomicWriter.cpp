#include "base/AtomicWriter.h"

#include "base/FileSystem.h"
#include "base/Leftovers.h"
#include "base/WindowsApi.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vx {
namespace {

// The classic number for a failed write: 61 when the disk (or the quota, or the largest file
// the process may write) is full, 75 otherwise.
int WriteFailure(int code) {
    switch (code) {
        case ENOSPC:
        case EFBIG:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return err::DiskFull;
#ifdef _WIN32
        case EBUSY:  // another program holds the file open
            return ErrorFromErrno(code);
#endif
        default:
            return err::PathFileAccess;
    }
}

[[noreturn]] void FailWriting(int code) {
    throw WriteError(WriteFailure(code), code, true);
}

[[noreturn]] void FailOpening(int number, int code) {
    throw WriteError(number, code, false);
}

// The errno of a write that failed or came up short. A short write that left no code is the
// disk filling up.
int WriteErrorCode(const QFile& file) {
    if (errno != 0) return errno;
    return file.error() == QFileDevice::NoError || file.error() == QFileDevice::ResourceError
               ? ENOSPC
               : EIO;
}

bool SyncToDisk(QFile& file) {
    if (!file.flush()) return false;
#ifdef _WIN32
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    if (handle != INVALID_HANDLE_VALUE && ::FlushFileBuffers(handle)) return true;
    errno = ErrnoFromWindowsError(::GetLastError());
    return false;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

const WriteStep kPlainStep;

// Flushes to disk; raises on failure.
void FlushToDisk(QFile& file) {
    errno = 0;
    if (!SyncToDisk(file)) FailWriting(errno ? errno : EIO);
}

// Writes every block through `step`; raises on the first failure.
void WriteBlocks(QFile& file, std::initializer_list<QByteArrayView> blocks, const WriteStep& step) {
    for (QByteArrayView block : blocks) {
        errno = 0;
        if (step.write(file, block.data(), block.size()) != block.size())
            FailWriting(WriteErrorCode(file));
    }
}

// Writes every block through `step`, then flushes to disk; raises on the first failure.
void WriteAll(QFile& file, std::initializer_list<QByteArrayView> blocks, const WriteStep& step) {
    WriteBlocks(file, blocks, step);
    FlushToDisk(file);
}

// Has the system start writing the file's bytes to the disk without waiting for them, so that
// a flush later finds them written or on their way. Only a hint: the flush is what counts.
void StartWriteBack(QFile& file) {
#ifdef __linux__
    (void)::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)file;
#endif
}

// Makes the file at least `size` bytes long with its blocks allocated, so that overwriting it
// cannot run out of room; 0 or the error code.
int Reserve(QFile& file, qint64 size) {
#ifdef _WIN32
    return file.resize(size) ? 0 : ENOSPC;
#else
    const int rc = ::posix_fallocate(file.handle(), 0, static_cast<off_t>(size));
    return rc == EINTR ? ::posix_fallocate(file.handle(), 0, static_cast<off_t>(size)) : rc;
#endif
}

// Gives the new file the old one's mode bits (and, where allowed, its owner), so that
// replacing a file changes its content only.
void CopyAttributes(QFile& file, const fs::file_status& old, const fs::path& oldPath) {
    std::error_code ec;
    fs::permissions(ToFsPath(file.fileName()), old.permissions(), ec);
#ifndef _WIN32
    struct stat st {};
    if (::stat(oldPath.c_str(), &st) == 0 && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
        (void)!::fchown(file.handle(), st.st_uid, st.st_gid);
#else
    (void)file;
    (void)oldPath;
#endif
}

#ifdef _WIN32
// Whether another program holds the file open without letting others delete it (the game,
// running, holds its pictures so): the replace is then refused as access denied.
bool HeldOpenElsewhere(const std::wstring& path) {
    const HANDLE file =
        ::CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}
#endif

// Puts the file `from` in the place of `to` in one step, replacing what is there; 0 or the
// errno value of the failure (EBUSY: another program holds `to` open).
int MoveOver(const QString& from, const QString& to) {
#ifdef _WIN32
    // The system's replace, written through: done once the move is on disk.
    const std::wstring source = ToFsPath(from).wstring();
    const std::wstring target = ToFsPath(to).wstring();
    if (::MoveFileExW(source.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED && HeldOpenElsewhere(target)) return EBUSY;
    return ErrnoFromWindowsError(error);
#else
    std::error_code ec;
    fs::rename(ToFsPath(from), ToFsPath(to), ec);
    return ec ? ec.value() : 0;
#endif
}

}  // namespace

void SyncFolder(const QString& folder) {
#ifndef _WIN32
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
#else
    (void)folder;
#endif
}

WriteError::WriteError(int number, int systemCode, bool whileWriting)
    : Error(number), systemCode_(systemCode), whileWriting_(whileWriting) {}

std::int64_t WriteStep::write(QIODevice& file, const char* data, std::int64_t size) const {
    return file.write(data, size);
}

void WriteStep::beforeReplace(const QString&) const {}

bool IsReadOnly(const QString& path) {
    std::error_code ec;
    const fs::perms perms = fs::status(ToFsPath(path), ec).permissions();
    if (ec) return false;
    return (perms & fs::perms::owner_write) == fs::perms::none;
}

StagedFile::StagedFile(StagedFile&& other) noexcept {
    *this = std::move(other);
}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        discard();
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, QString());
        unflushed_ = std::move(other.unflushed_);
        direct_ = std::move(other.direct_);
        inPlace_ = std::exchange(other.inPlace_, false);
        step_ = other.step_;
    }
    return *this;
}

StagedFile::~StagedFile() {
    discard();
}

void StagedFile::release() noexcept {
    unflushed_.reset();
    temporary_.clear();
    inPlace_ = false;
    direct_.clear();
}

void StagedFile::discard() noexcept {
    unflushed_.reset();  // closed first: Windows removes no open file
    if (!temporary_.isEmpty()) QFile::remove(temporary_);
    temporary_.clear();
    inPlace_ = false;
    direct_.clear();
}

namespace {

// A failure names the target, with the system's words for its cause, for the player's message.
void NameTarget(WriteError& e, const QString& target) {
    if (e.file().isEmpty()) e.setCause(target, e.systemCode());
}

}  // namespace

void RenameOver(const QString& from, const QString& to) {
    if (const int code = MoveOver(from, to)) {
        WriteError e(WriteFailure(code), code, true);
        NameTarget(e, to);
        throw e;
    }
}

void SyncFolders(const QStringList& files) {
    QStringList folders;
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).path();
        if (!folders.contains(folder)) folders.push_back(folder);
    }
    for (const QString& folder : folders) SyncFolder(folder);
}

void StagedFile::flush() try {
    if (!unflushed_) return;
    FlushToDisk(*unflushed_);
    unflushed_.reset();
} catch (WriteError& e) {
    NameTarget(e, target_);
    throw;
}

void StagedFile::commit(FolderSync sync) try {
    flush();
    if (inPlace_) {
        inPlace_ = false;
        const QByteArray content = std::exchange(direct_, QByteArray());
        QFile file(target_);
        errno = 0;
        if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
            FailOpening(err::PathFileAccess, errno ? errno : EACCES);
        // Only the part the new content overwrites is kept to put back: a huge old file is
        // never read whole.
        const qint64 oldSize = file.size();
        const qint64 newSize = content.size();
        const QByteArray old = file.read(std::min(oldSize, newSize));
        if (file.error() != QFileDevice::NoError) FailWriting(EIO);
        if (newSize > oldSize) {
            if (const int rc = Reserve(file, newSize)) {
                (void)file.resize(oldSize);
                FailWriting(rc);
            }
        }
        try {
            if (!file.seek(0)) FailWriting(EIO);
            WriteAll(file, {QByteArrayView(content)}, step_ ? *step_ : kPlainStep);
            if (newSize < oldSize && !file.resize(newSize)) FailWriting(EIO);
        } catch (const WriteError&) {
            // The room was reserved, so the old bytes fit back where they were.
            if (file.seek(0)) (void)file.write(old);
            (void)file.resize(oldSize);
            (void)SyncToDisk(file);
            throw;
        }
        if (!SyncToDisk(file)) FailWriting(errno ? errno : EIO);
        return;
    }
    if (temporary_.isEmpty()) return;
    try {
        RenameOver(temporary_, target_);
    } catch (const WriteError&) {
        discard();
        throw;
    }
    temporary_.clear();
    if (sync == FolderSync::Now) SyncFolder(QFileInfo(target_).path());
} catch (WriteError& e) {
    NameTarget(e, target_);
    throw;
}

StagedFile StageFile(const QString& path, std::initializer_list<QByteArrayView> blocks,
                     const WriteStep* step, StagedFile::Flush flush) {
    StagedFile staged;
    staged.target_ = FileSystem::Resolve(path);
    try {
        staged.step_ = step;
        const fs::path target = ToFsPath(staged.target_);
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(target, ec);
        const bool exists = fs::exists(status);
        if (fs::is_symlink(status)) FailOpening(err::PathFileAccess, ELOOP);
        if (fs::is_directory(status)) FailOpening(err::PathFileAccess, EISDIR);
        if (exists && !fs::is_regular_file(status)) FailOpening(err::PathFileAccess, EACCES);
        if (exists && IsReadOnly(staged.target_)) FailOpening(err::PathFileAccess, EACCES);
        const QFileInfo folder(QFileInfo(staged.target_).path());
        if (!folder.isDir()) FailOpening(err::PathNotFound, folder.exists() ? ENOTDIR : ENOENT);

        // A temporary name beside the target, never given before (a transient name of this
        // run, so that what a killed run leaves is known as a leftover).
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate = JoinPath(QFileInfo(staged.target_).path(),
                                               NewTransientName(TransientKind::Temporary));
            auto file = std::make_unique<QFile>(candidate);
            errno = 0;
            if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
                staged.temporary_ = candidate;  // from here on, a failure removes it
                if (exists) CopyAttributes(*file, status, target);
                WriteBlocks(*file, blocks, step ? *step : kPlainStep);
                if (flush == StagedFile::Flush::Now) {
                    FlushToDisk(*file);
                } else {
                    StartWriteBack(*file);
                    staged.unflushed_ = std::move(file);
                }
                return staged;
            }
            const int code = errno ? errno : EACCES;
            if (code == EEXIST) continue;
            // No temporary file can be made beside the target: a writable target is then
            // overwritten in place when committed.
            if (exists && QFileInfo(staged.target_).isWritable()) {
                for (QByteArrayView block : blocks)
                    staged.direct_.append(block.data(), block.size());
                staged.inPlace_ = true;
                return staged;
            }
            FailOpening(WriteFailure(code), code);
        }
        FailOpening(err::PathFileAccess, EEXIST);
    } catch (WriteError& e) {
        NameTarget(e, staged.target_);
        throw;
    }
}

void WriteFileAtomically(const QString& path, QByteArrayView bytes, const WriteStep* step) {
    StageFile(path, {bytes}, step).commit();
}

void CommitAll(std::vector<StagedFile>& files) {
    // Every file on the disk before any target is replaced, so that a flush that fails leaves
    // them all as they were.
    for (StagedFile& file : files) file.flush();
    QStringList targets;
    for (StagedFile& file : files) {
        file.commit(StagedFile::FolderSync::Later);
        targets.push_back(file.target());
    }
    SyncFolders(targets);
}

}  // namespace vx
