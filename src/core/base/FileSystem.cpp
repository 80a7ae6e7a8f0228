#include "base/FileSystem.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"
#include "base/WindowsApi.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <QDir>

#else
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

#ifdef _WIN32
// The name on disk of the entry `path` names, its last component `name` in the spelling its
// folder holds it under (the system matches names without regard to case, so `name` may
// spell it otherwise); empty when there is none.
QString NameOnDisk(const QString& path, const QString& name) {
    // No name holds a wildcard, which the search would expand.
    if (name.contains(u'*') || name.contains(u'?')) return {};
    WIN32_FIND_DATAW found;
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE search = ::FindFirstFileExW(native.c_str(), FindExInfoBasic, &found,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return {};
    ::FindClose(search);
    return QString::fromWCharArray(found.cFileName);
}
#else
// The entry of `folder` whose name equals `name` ignoring case (EntryMatch).
QString FindIgnoringCase(const QString& folder, const QString& name) {
    EntryMatch match(name);
    DIR* dir =
        ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir) return {};
    while (const dirent* entry = ::readdir(dir)) match.see(entry->d_name);
    ::closedir(dir);
    return match.found();
}
#endif

[[noreturn]] void RaiseFromCode(const std::error_code& ec, const QString& path = {}) {
    const int code = ErrnoOf(ec);
    if (path.isEmpty()) Raise(ErrorFromErrno(code));
    RaiseFor(ErrorFromErrno(code), path, code);
}

#ifdef _WIN32
// Deletes a file whatever its attributes. The read-only attribute refuses deletion, so it is
// cleared for the delete and then put back through a handle held open meanwhile: it belongs
// to the file, not to the name, so a file hard-linked from elsewhere keeps it there.
void DeleteFileOfAnyAttribute(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) {
        std::error_code ec;
        if (!fs::remove(path, ec) && ec) RaiseFromCode(ec, FromFsName(path));
        return;
    }
    const HANDLE file = ::CreateFileW(
        path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    (void)::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    const bool deleted = ::DeleteFileW(path.c_str());
    const int code = deleted ? 0 : ErrnoFromWindowsError(::GetLastError());
    if (file != INVALID_HANDLE_VALUE) {
        FILE_BASIC_INFO info{};  // zero times: left as they are
        info.FileAttributes = attributes;
        (void)::SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
        ::CloseHandle(file);
    }
    if (!deleted) RaiseFor(ErrorFromErrno(code), FromFsName(path), code);
}

void DeleteTree(const fs::path& path) {
    // A link (a symbolic link or a junction) is a reparse point, which the standard library
    // here follows: it goes as itself, and what it points to is never entered.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const bool folder = attributes & FILE_ATTRIBUTE_DIRECTORY;
        if (attributes & FILE_ATTRIBUTE_READONLY)
            (void)::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
        if (!(folder ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str()))) {
            const int code = ErrnoFromWindowsError(::GetLastError());
            RaiseFor(ErrorFromErrno(code), FromFsName(path), code);
        }
        return;
    }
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
        DeleteFileOfAnyAttribute(path);
        return;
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

EntryMatch::EntryMatch(const QString& name) : name_(name), wanted_(QFile::encodeName(name)) {
    for (const char c : wanted_)
        wantedAscii_ = wantedAscii_ && static_cast<unsigned char>(c) < 0x80;
}

void EntryMatch::see(const char* entryName) {
    if (exact_ || std::strcmp(entryName, ".") == 0 || std::strcmp(entryName, "..") == 0) return;
    if (wantedAscii_) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        const size_t length = std::strlen(entryName);
        bool ascii = true;
        for (size_t i = 0; i < length && ascii; ++i)
            ascii = static_cast<unsigned char>(entryName[i]) < 0x80;
        // A plain ASCII entry matches only letter for letter, ignoring case.
        bool same = length == static_cast<size_t>(wanted_.size());
        for (size_t i = 0; ascii && same && i < length; ++i)
            same = lower(static_cast<unsigned char>(entryName[i])) ==
                   lower(static_cast<unsigned char>(wanted_[static_cast<qsizetype>(i)]));
        if (ascii && !same) return;
    }
    see(QFile::decodeName(entryName));
}

void EntryMatch::see(const QString& entryName) {
    if (exact_ || entryName.compare(name_, Qt::CaseInsensitive) != 0) return;
    exact_ = entryName == name_;
    if (exact_ || found_.isEmpty() || entryName < found_) found_ = entryName;
}

QString FileSystem::EntryIgnoringCase(const QString& folder, const QString& name) {
#ifdef _WIN32
    return NameOnDisk(JoinPath(folder, name), name);
#else
    return FindIgnoringCase(folder, name);
#endif
}

QString FileSystem::Resolve(const QString& path) {
#ifdef _WIN32
    // The system finds every name in any case; each component is looked up for its spelling.
    if (path.isEmpty()) return path;
#else
    if (path.isEmpty() || EntryExists(path)) return path;
#endif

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
#ifdef _WIN32
        if (component != u"." && component != u"..") {
            const QString match = NameOnDisk(next, component);
#else
        if (component != u"." && component != u".." && !EntryExists(next)) {
            const QString match = FindIgnoringCase(current, component);
#endif
            if (match.isEmpty()) return current + path.mid(pos);  // the rest does not exist
            next = current + match;
        }
        current = next + separators;
        pos = end;
    }
    return current;
}

namespace {

// The path for a look-up that needs no spelling: Windows finds any case by itself.
fs::path LookUp(const QString& path) {
#ifdef _WIN32
    return ToFsPath(path);
#else
    return ToFsPath(FileSystem::Resolve(path));
#endif
}

}  // namespace

bool FileSystem::FileExists(const QString& path) const {
    std::error_code ec;
    return fs::is_regular_file(LookUp(path), ec);
}

bool FileSystem::FolderExists(const QString& path) const {
    std::error_code ec;
    return fs::is_directory(LookUp(path), ec);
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
        // The folder it goes in exists, so a name the system cannot find is one it refuses
        // (Windows reports a name past its limit so).
        const int code = ErrnoOf(ec);
        if (code == ENAMETOOLONG || code == EINVAL || code == EILSEQ || code == ENOENT)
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
