#include "base/StagingFolder.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/FileSystem.h"

#include <QFile>
#include <QFileInfo>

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
    if (!files.FolderExists(folder)) Raise(err::PathNotFound);
    for (int attempt = 0;; ++attempt) {
        // Made directly, not through the file system's name matching: a transient name is
        // this run's own and needs no look for other spellings, which would list the parent
        // (the whole collection) once for every set an add stages.
        const QString path = JoinPath(folder, NewTransientName(kind));
        std::error_code ec;
        if (fs::create_directory(ToFsPath(path), ec)) {
            path_ = path;
            return;
        }
        // Names never repeat in a run; one taken is a stranger's, and the next is tried.
        if (ec && ec != std::errc::file_exists)
            RaiseFor(ErrorFromErrno(ec.value()), path, ec.value());
        if (attempt == 100) Raise(err::FileAlreadyExists);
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

namespace {

// Renames the folder `from` to `to`, never over an existing entry: fails with 58 when the name
// is taken, and with the system's reason naming `to` otherwise, the folder then staying as it
// was.
void RenameNoReplace(const QString& from, const QString& to) {
#ifdef __linux__
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0)
        return;
    if (errno == EEXIST) Raise(err::FileAlreadyExists);
    // Only a file system without the no-replace rename goes on to the plain one.
    if (errno != EINVAL && errno != ENOSYS) RaiseFor(ErrorFromErrno(errno), to, errno);
#endif
    // Elsewhere a folder is never renamed over an existing one: Windows refuses, and the look
    // first keeps a plain rename from replacing an empty folder.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(ToFsPath(to), ec))) Raise(err::FileAlreadyExists);
    fs::rename(ToFsPath(from), ToFsPath(to), ec);
    if (ec) RaiseFor(ErrorFromErrno(ec.value()), to, ec.value());
}

}  // namespace

void StagingFolder::placeAs(const QString& target) {
    SyncFolder(path_);
    RenameNoReplace(path_, target);
    path_.clear();
}

void StagingFolder::takeBack(const QString& placed) {
    discard();
    const QString hidden =
        JoinPath(QFileInfo(placed).path(), NewTransientName(TransientKind::AddStage));
    RenameNoReplace(placed, hidden);
    path_ = hidden;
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
