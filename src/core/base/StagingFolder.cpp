#include "base/StagingFolder.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef __linux__
#include <fcntl.h>
#include <stdio.h>
#endif

namespace fs = std::filesystem;

namespace vx {

StagingFolder::StagingFolder(const QString& parent, TransientKind kind) {
    const QString folder = FileSystem::Resolve(parent);
    const FileSystem files;
    for (int attempt = 0;; ++attempt) {
        const QString path = JoinPath(folder, NewTransientName(kind));
        try {
            files.CreateFolder(path);
            path_ = path;
            return;
        } catch (const Error& e) {
            // Names never repeat in a run; one taken is a stranger's, and the next is tried.
            if (e.number() != err::FileAlreadyExists || attempt == 100) throw;
        }
    }
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : path_(std::exchange(other.path_, QString())) {}

StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept {
    if (this != &other) {
        discard();
        path_ = std::exchange(other.path_, QString());
    }
    return *this;
}

void StagingFolder::placeAs(const QString& target) {
    SyncFolder(path_);
#ifdef __linux__
    if (::renameat2(AT_FDCWD, QFile::encodeName(path_).constData(), AT_FDCWD,
                    QFile::encodeName(target).constData(), RENAME_NOREPLACE) == 0) {
        path_.clear();
        return;
    }
    if (errno == EEXIST) Raise(err::FileAlreadyExists);
    // Only a file system without the no-replace rename goes on to the plain one.
    if (errno != EINVAL && errno != ENOSYS) RaiseFor(ErrorFromErrno(errno), target, errno);
#endif
    // Elsewhere a folder is never renamed over an existing one: Windows refuses, and the look
    // first keeps a plain rename from replacing an empty folder.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(ToFsPath(target), ec))) Raise(err::FileAlreadyExists);
    fs::rename(ToFsPath(path_), ToFsPath(target), ec);
    if (ec) RaiseFor(ErrorFromErrno(ec.value()), target, ec.value());
    path_.clear();
}

void StagingFolder::discard() noexcept {
    if (path_.isEmpty()) return;
    try {
        FileSystem().DeleteFolder(path_);
    } catch (const Error&) {
        // Hidden, and a transient name: RemoveLeftovers takes it once this run has ended.
    }
    path_.clear();
}

}  // namespace vx
