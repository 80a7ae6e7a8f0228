#include "base/FileSystem.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vx {
namespace {

bool EntryExists(const QString& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(ToFsPath(path), ec));
}

// The entry of `folder` whose name equals `name` ignoring case; the first in sorted order
// when several do, so the choice is stable.
QString FindIgnoringCase(const QString& folder, const QString& name) {
    std::error_code ec;
    fs::directory_iterator it(ToFsPath(folder.isEmpty() ? QStringLiteral(".") : folder), ec);
    QString best;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const QString candidate = FromFsName(it->path().filename());
        if (candidate.compare(name, Qt::CaseInsensitive) == 0 &&
            (best.isEmpty() || candidate < best))
            best = candidate;
    }
    return best;
}

[[noreturn]] void RaiseFromCode(const std::error_code& ec, const QString& path = {}) {
    if (path.isEmpty()) Raise(ErrorFromErrno(ec.value()));
    RaiseFor(ErrorFromErrno(ec.value()), path, ec.value());
}

#ifdef _WIN32
void DeleteTree(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec) RaiseFromCode(ec);
    if (fs::is_directory(status)) {
        // Removing a folder's entries needs write and search permission on the folder, never
        // on the entries themselves: grant what is missing, to this folder only.
        constexpr fs::perms kNeeded = fs::perms::owner_all;
        if ((status.permissions() & kNeeded) != kNeeded)
            fs::permissions(path, kNeeded, fs::perm_options::add, ec);
        std::vector<fs::path> children;
        fs::directory_iterator it(path, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec))
            children.push_back(it->path());
        if (ec) RaiseFromCode(ec);
        for (const fs::path& child : children) DeleteTree(child);
    } else if (!fs::is_symlink(status)) {
        // The read-only attribute refuses deletion on Windows.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    if (!fs::remove(path, ec) && ec) RaiseFromCode(ec);
}
#else
[[noreturn]] void RaiseAt(const QString& shown, int code) {
    RaiseFor(ErrorFromErrno(code), shown, code);
}

// An open folder, closed when it goes; fd() is -1 when opening failed, with the cause in
// error().
class OpenFolder {
public:
    OpenFolder(int at, const char* name)
        : fd_(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
          error_(fd_ < 0 ? errno : 0) {}
    ~OpenFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    OpenFolder(OpenFolder&& other) noexcept
        : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}
    OpenFolder& operator=(OpenFolder&& other) noexcept {
        std::swap(fd_, other.fd_);
        std::swap(error_, other.error_);
        return *this;
    }
    int fd() const { return fd_; }
    int error() const { return error_; }

private:
    int fd_;
    int error_;
};

// Removing a folder's entries needs write and search permission on the folder, never on the
// entries themselves: grant what is missing, to this folder only.
void MakeEmptiable(int at, const char* name, const struct stat& st) {
    if ((st.st_mode & S_IRWXU) != S_IRWXU) (void)::fchmodat(at, name, st.st_mode | S_IRWXU, 0);
}

// One folder on the way down from the top of a tree being deleted: its name in the folder
// above, its identity, and the folders inside it still to delete.
struct Level {
    QByteArray name;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<QByteArray> folders;
    bool listed = false;  // listed since the last folder inside it went
};

// The path of the folder `levels` lead to (and of `below` inside it), for a message: built only
// when one is shown, so that a deep tree costs no path per level.
QString ShownPath(const QString& top, const std::vector<Level>& levels, const char* below = {}) {
    QString shown = top;
    for (size_t i = 1; i < levels.size(); ++i) shown += u'/' + QFile::decodeName(levels[i].name);
    if (below) shown += u'/' + QFile::decodeName(below);
    return shown;
}

// Unlinks every entry of the open folder `fd` that is not a folder (links as links) and gives
// the names of the folders in it. A failure names the entry (`shown` gives the folder's path).
template <class Shown>
std::vector<QByteArray> UnlinkFilesIn(int folderFd, const Shown& shown) {
    const int fd = ::dup(folderFd);
    if (fd < 0) RaiseAt(shown(nullptr), errno);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int code = errno;
        ::close(fd);
        RaiseAt(shown(nullptr), code);
    }
    ::rewinddir(dir);
    std::vector<QByteArray> folders;
    int failure = 0;
    QString failed;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno) failure = errno, failed = shown(nullptr);
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st {};
        if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            failure = errno, failed = shown(name);
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            MakeEmptiable(folderFd, name, st);
            folders.emplace_back(name);
            continue;
        }
        if (::unlinkat(folderFd, name, 0) != 0) {
            failure = errno, failed = shown(name);
            break;
        }
    }
    ::closedir(dir);
    if (failure) RaiseAt(failed, failure);
    return folders;
}

// Deletes folder `name` of the open folder `parent` with all it holds. The walk goes down and
// up one folder at a time, relative to the folder open now, with no recursion: only one name at
// a time is handed to the system, whatever the depth, so no path ever grows past its limit, at
// most two folders are open at once, and a tree of any depth is deleted. Each folder is listed
// once on the way down and once more before it goes, to take what appeared meanwhile. Links
// are removed as links, never followed.
void DeleteTreeAt(const OpenFolder& parent, const QByteArray& name, const QString& shown) {
    struct stat top {};
    if (::fstatat(parent.fd(), name.constData(), &top, AT_SYMLINK_NOFOLLOW) != 0)
        RaiseAt(shown, errno);
    if (!S_ISDIR(top.st_mode)) {
        if (::unlinkat(parent.fd(), name.constData(), 0) != 0) RaiseAt(shown, errno);
        return;
    }
    MakeEmptiable(parent.fd(), name.constData(), top);
    std::vector<Level> path;
    path.push_back({name, top.st_dev, top.st_ino, {}, false});
    auto here = [&](const char* below) { return ShownPath(shown, path, below); };
    OpenFolder current(parent.fd(), name.constData());
    if (current.fd() < 0) RaiseAt(shown, current.error());
    for (;;) {
        Level& level = path.back();
        if (level.folders.empty() && !level.listed) {
            level.folders = UnlinkFilesIn(current.fd(), here);
            level.listed = true;
        }
        if (!level.folders.empty()) {
            const QByteArray sub = std::move(level.folders.back());
            level.folders.pop_back();
            OpenFolder next(current.fd(), sub.constData());
            if (next.fd() < 0) RaiseAt(here(sub.constData()), next.error());
            struct stat st {};
            if (::fstat(next.fd(), &st) != 0) RaiseAt(here(sub.constData()), errno);
            path.push_back({sub, st.st_dev, st.st_ino, {}, false});
            current = std::move(next);
            continue;
        }
        // Empty now: up one level and remove it there.
        if (path.size() == 1) {
            if (::unlinkat(parent.fd(), name.constData(), AT_REMOVEDIR) != 0) RaiseAt(shown, errno);
            return;
        }
        OpenFolder up(current.fd(), "..");
        if (up.fd() < 0) RaiseAt(here(nullptr), up.error());
        const QByteArray done = std::move(path.back().name);
        path.pop_back();
        struct stat st {};
        // The folder above must be the one came down from: a folder moved meanwhile stops it.
        if (::fstat(up.fd(), &st) != 0 || st.st_dev != path.back().device ||
            st.st_ino != path.back().inode)
            RaiseAt(here(nullptr), ESTALE);
        if (::unlinkat(up.fd(), done.constData(), AT_REMOVEDIR) != 0)
            RaiseAt(here(done.constData()), errno);
        path.back().listed = false;
        current = std::move(up);
    }
}

void DeleteTree(const fs::path& path) {
    const QString shown = FromFsName(path);
    const QString above = QFileInfo(shown).path();
    const OpenFolder parent(AT_FDCWD, QFile::encodeName(above).constData());
    if (parent.fd() < 0) RaiseAt(above, parent.error());
    DeleteTreeAt(parent, QFile::encodeName(QFileInfo(shown).fileName()), shown);
}
#endif
}  // namespace

QString FileSystem::Resolve(const QString& path) {
    if (path.isEmpty() || EntryExists(path)) return path;

    // Split off the root ("/", "C:/", or nothing for a relative path).
    qsizetype pos = PathRootLength(path);
    QString current = path.left(pos);

    while (pos < path.size()) {
        qsizetype end = pos;
        while (end < path.size() && !IsPathSeparator(path[end])) ++end;
        const QString component = path.mid(pos, end - pos);
        while (end < path.size() && IsPathSeparator(path[end])) ++end;
        const QString separators = path.mid(pos + component.size(), end - pos - component.size());

        QString next = current + component;
        if (component != u"." && component != u".." && !EntryExists(next)) {
            const QString match = FindIgnoringCase(current, component);
            if (match.isEmpty()) return current + path.mid(pos);  // the rest does not exist
            next = current + match;
        }
        current = next + separators;
        pos = end;
    }
    return current;
}

bool FileSystem::FileExists(const QString& path) const {
    std::error_code ec;
    return fs::is_regular_file(ToFsPath(Resolve(path)), ec);
}

bool FileSystem::FolderExists(const QString& path) const {
    std::error_code ec;
    return fs::is_directory(ToFsPath(Resolve(path)), ec);
}

void FileSystem::CreateFolder(const QString& path) const {
    QString trimmed = path;
    while (trimmed.size() > 1 && IsPathSeparator(trimmed.back())) trimmed.chop(1);
    const QString resolved = Resolve(trimmed);
    if (EntryExists(resolved)) Raise(err::FileAlreadyExists);
    const QFileInfo info(resolved);
    if (!FolderExists(info.path())) Raise(err::PathNotFound);
    std::error_code ec;
    if (!fs::create_directory(ToFsPath(resolved), ec)) {
        if (ec == std::errc::filename_too_long || ec == std::errc::invalid_argument ||
            ec == std::errc::illegal_byte_sequence)
            Raise(err::BadFileName);
        RaiseFromCode(ec ? ec : std::make_error_code(std::errc::file_exists), resolved);
    }
}

void FileSystem::DeleteFolder(const QString& path) const {
    QString trimmed = path;
    // A trailing separator would make the link's target the thing examined and deleted.
    while (trimmed.size() > 1 && IsPathSeparator(trimmed.back())) trimmed.chop(1);
    const fs::path target = ToFsPath(Resolve(trimmed));
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (!fs::exists(status)) Raise(err::PathNotFound);
    if (!fs::is_directory(status) && !fs::is_symlink(status)) Raise(err::PathNotFound);
    DeleteTree(target);
}

void FileSystem::CopyFile(const QString& from, const QString& to) const {
    WriteFileAtomically(to, ReadWholeFile(from));
}

}  // namespace vx
