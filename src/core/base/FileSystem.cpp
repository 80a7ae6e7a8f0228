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
    QString best;
    auto consider = [&](const QString& candidate) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0 &&
            (best.isEmpty() || candidate < best))
            best = candidate;
    };
#ifndef _WIN32
    // A new set's name is looked up among all the collection's folders: the entries come
    // straight from the system, and where both names are plain ASCII they are compared as
    // bytes, so that only an entry that matches, or holds other characters, becomes a string.
    const QByteArray wanted = QFile::encodeName(name);
    bool wantedAscii = true;
    for (const char c : wanted) wantedAscii = wantedAscii && static_cast<unsigned char>(c) < 0x80;
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    DIR* dir =
        ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir) return best;
    while (const dirent* entry = ::readdir(dir)) {
        const char* raw = entry->d_name;
        if (std::strcmp(raw, ".") == 0 || std::strcmp(raw, "..") == 0) continue;
        if (wantedAscii) {
            const size_t length = std::strlen(raw);
            bool ascii = true;
            for (size_t i = 0; i < length && ascii; ++i)
                ascii = static_cast<unsigned char>(raw[i]) < 0x80;
            // A plain ASCII entry matches only letter for letter, ignoring case.
            bool same = length == static_cast<size_t>(wanted.size());
            for (size_t i = 0; ascii && same && i < length; ++i)
                same = lower(static_cast<unsigned char>(raw[i])) ==
                       lower(static_cast<unsigned char>(wanted[static_cast<qsizetype>(i)]));
            if (ascii && !same) continue;
        }
        consider(QFile::decodeName(raw));
    }
    ::closedir(dir);
#else
    std::error_code ec;
    fs::directory_iterator it(ToFsPath(folder.isEmpty() ? QStringLiteral(".") : folder), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        consider(FromFsName(it->path().filename()));
#endif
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

// An open folder, closed when it goes.
class OpenFolder {
public:
    OpenFolder(int at, const char* name, const QString& shown)
        : fd_(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) {
        if (fd_ < 0) RaiseAt(shown, errno);
    }
    ~OpenFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    OpenFolder(OpenFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OpenFolder& operator=(OpenFolder&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

// Removing a folder's entries needs write and search permission on the folder, never on the
// entries themselves: grant what is missing, to this folder only.
void MakeEmptiable(int at, const char* name, const struct stat& st) {
    if ((st.st_mode & S_IRWXU) != S_IRWXU) (void)::fchmodat(at, name, st.st_mode | S_IRWXU, 0);
}

// Unlinks every entry of `folder` that is not a folder (links as links) and gives the name of
// one folder inside it, empty when there is none.
QByteArray UnlinkFilesIn(const OpenFolder& folder, const QString& shown) {
    const int fd = ::dup(folder.fd());
    if (fd < 0) RaiseAt(shown, errno);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int code = errno;
        ::close(fd);
        RaiseAt(shown, code);
    }
    ::rewinddir(dir);
    QByteArray sub;
    int failure = 0;
    QString failed;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            if (errno) failure = errno, failed = shown;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        struct stat st {};
        if (::fstatat(folder.fd(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            failure = errno, failed = shown + u'/' + QFile::decodeName(name);
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            if (sub.isEmpty()) {
                MakeEmptiable(folder.fd(), name, st);
                sub = name;
            }
            continue;
        }
        if (::unlinkat(folder.fd(), name, 0) != 0) {
            failure = errno, failed = shown + u'/' + QFile::decodeName(name);
            break;
        }
    }
    ::closedir(dir);
    if (failure) RaiseAt(failed, failure);
    return sub;
}

// Deletes folder `name` of the open folder `parent` with all it holds. Only one name at a
// time is handed to the system, whatever the depth, so no path ever grows past its limit, and
// at most two folders are open at once; links are removed as links, never followed.
void DeleteTreeAt(const OpenFolder& parent, const QByteArray& name, const QString& shown) {
    struct stat top {};
    if (::fstatat(parent.fd(), name.constData(), &top, AT_SYMLINK_NOFOLLOW) != 0)
        RaiseAt(shown, errno);
    if (!S_ISDIR(top.st_mode)) {
        if (::unlinkat(parent.fd(), name.constData(), 0) != 0) RaiseAt(shown, errno);
        return;
    }
    MakeEmptiable(parent.fd(), name.constData(), top);
    // The path from the top down to the folder open now: names, identities, shown paths.
    struct Level {
        QByteArray name;
        dev_t device;
        ino_t inode;
        QString shown;
    };
    std::vector<Level> path{{name, top.st_dev, top.st_ino, shown}};
    OpenFolder current(parent.fd(), name.constData(), shown);
    for (;;) {
        const QString& here = path.back().shown;
        const QByteArray sub = UnlinkFilesIn(current, here);
        if (!sub.isEmpty()) {
            const QString below = here + u'/' + QFile::decodeName(sub);
            OpenFolder next(current.fd(), sub.constData(), below);
            struct stat st {};
            if (::fstat(next.fd(), &st) != 0) RaiseAt(below, errno);
            path.push_back({sub, st.st_dev, st.st_ino, below});
            current = std::move(next);
            continue;
        }
        // Empty now: up one level and remove it there.
        const Level done = path.back();
        path.pop_back();
        if (path.empty()) {
            if (::unlinkat(parent.fd(), done.name.constData(), AT_REMOVEDIR) != 0)
                RaiseAt(done.shown, errno);
            return;
        }
        OpenFolder up(current.fd(), "..", done.shown);
        struct stat st {};
        // The folder above must be the one came down from: a folder moved meanwhile stops it.
        if (::fstat(up.fd(), &st) != 0 || st.st_dev != path.back().device ||
            st.st_ino != path.back().inode)
            RaiseAt(path.back().shown, ESTALE);
        if (::unlinkat(up.fd(), done.name.constData(), AT_REMOVEDIR) != 0)
            RaiseAt(done.shown, errno);
        current = std::move(up);
    }
}

void DeleteTree(const fs::path& path) {
    const QString shown = FromFsName(path);
    const QString above = QFileInfo(shown).path();
    OpenFolder parent(AT_FDCWD, QFile::encodeName(above).constData(), above);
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
