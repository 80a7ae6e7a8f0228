#include "base/AtomicWriter.h"

#include "base/Error.h"
#include "base/FileSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vx {
namespace {

fs::path ToFsPath(const QString& path) {
#ifdef _WIN32
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

int WriteFailure(int errnoValue) {
    return errnoValue == ENOSPC
#ifdef EDQUOT
                   || errnoValue == EDQUOT
#endif
               ? err::DiskFull
               : err::PathFileAccess;
}

bool SyncToDisk(QFile& file) {
    if (!file.flush()) return false;
#ifdef _WIN32
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

const WriteStep kPlainStep;

// Writes every block through `step`, then flushes; raises on the first failure.
void WriteAll(QFile& file, std::initializer_list<QByteArrayView> blocks, const WriteStep& step) {
    for (QByteArrayView block : blocks) {
        errno = 0;
        if (step.write(file, block.data(), block.size()) != block.size())
            Raise(WriteFailure(errno ? errno : ENOSPC));
    }
    errno = 0;
    if (!SyncToDisk(file)) Raise(WriteFailure(errno));
}

}  // namespace

std::int64_t WriteStep::write(QIODevice& file, const char* data, std::int64_t size) const {
    return file.write(data, size);
}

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
        direct_ = std::move(other.direct_);
        inPlace_ = std::exchange(other.inPlace_, false);
        step_ = other.step_;
    }
    return *this;
}

StagedFile::~StagedFile() {
    discard();
}

void StagedFile::discard() noexcept {
    if (!temporary_.isEmpty()) QFile::remove(temporary_);
    temporary_.clear();
    inPlace_ = false;
    direct_.clear();
}

void StagedFile::commit() {
    if (inPlace_) {
        QFile file(target_);
        errno = 0;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            Raise(WriteFailure(errno));
        WriteAll(file, {QByteArrayView(direct_)}, step_ ? *step_ : kPlainStep);
        inPlace_ = false;
        direct_.clear();
        return;
    }
    if (temporary_.isEmpty()) return;
    std::error_code ec;
    fs::rename(ToFsPath(temporary_), ToFsPath(target_), ec);
    if (ec) {
        discard();
        Raise(ErrorFromErrno(ec.value()));
    }
    temporary_.clear();
}

StagedFile StageFile(const QString& path, std::initializer_list<QByteArrayView> blocks,
                     const WriteStep* step) {
    StagedFile staged;
    staged.target_ = FileSystem::Resolve(path);
    staged.step_ = step;
    const fs::path target = ToFsPath(staged.target_);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    const bool exists = fs::exists(status);
    if (exists && (!fs::is_regular_file(status) || IsReadOnly(staged.target_)))
        Raise(err::PathFileAccess);
    const QString folder = QFileInfo(staged.target_).path();
    if (!QFileInfo(folder).isDir()) Raise(err::PathNotFound);

    // A temporary name beside the target, unique to this process and write.
    static std::uint64_t counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = staged.target_ + QStringLiteral(".vx") +
                                  QString::number(QCoreApplication::applicationPid()) + u'-' +
                                  QString::number(++counter) + QStringLiteral(".tmp");
        QFile file(candidate);
        errno = 0;
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            staged.temporary_ = candidate;
            WriteAll(file, blocks,
                     step ? *step : kPlainStep);  // the destructor removes it on failure
            if (exists) fs::permissions(ToFsPath(candidate), status.permissions(), ec);
            return staged;
        }
        if (errno == EEXIST) continue;
        // No temporary file can be made beside the target: a writable target is then written
        // in place when committed.
        if (exists && QFileInfo(staged.target_).isWritable()) {
            for (QByteArrayView block : blocks) staged.direct_.append(block.data(), block.size());
            staged.inPlace_ = true;
            return staged;
        }
        Raise(WriteFailure(errno));
    }
    Raise(err::PathFileAccess);
}

void WriteFileAtomically(const QString& path, QByteArrayView bytes, const WriteStep* step) {
    StageFile(path, {bytes}, step).commit();
}

void CommitAll(std::vector<StagedFile>& files) {
    for (StagedFile& file : files) file.commit();
}

}  // namespace vx
