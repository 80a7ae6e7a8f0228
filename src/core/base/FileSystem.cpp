#include "base/FileSystem.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace vx {

fs::path ToFsPath(const QString& path) {
#ifdef _WIN32
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

QString FromFsName(const fs::path& name) {
#ifdef _WIN32
    return QString::fromStdWString(name.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(name.string()));
#endif
}

namespace {

bool EntryExists(const QString& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(ToFsPath(path), ec));
}

#ifdef _WIN32
bool IsHiddenName(const QString& folder, const QString& name) {
    return name.startsWith(u'.') || QFileInfo(JoinPath(folder, name)).isHidden();
}
#endif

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

[[noreturn]] void RaiseFromCode(const std::error_code& ec) {
    Raise(ErrorFromErrno(ec.value()));
}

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
    }
#ifdef _WIN32
    else if (!fs::is_symlink(status)) {
        // The read-only attribute refuses deletion on Windows.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    }
#endif
    // A file is unlinked as it is: its mode belongs to every other name it may have (a hard
    // link outside the set) and must not change.
    if (!fs::remove(path, ec) && ec) RaiseFromCode(ec);
}

}  // namespace

bool IsPathSeparator(QChar c, PathStyle style) {
    return c == u'/' || (style == PathStyle::Windows && c == u'\\');
}

qsizetype PathRootLength(QStringView path, PathStyle style) {
    qsizetype length = 0;
    if (style == PathStyle::Windows && path.size() >= 2 && path[1] == u':' && path[0].isLetter())
        length = 2;
    while (length < path.size() && IsPathSeparator(path[length], style)) ++length;
    return length;
}

QString JoinPath(const QString& folder, const QString& relative) {
    if (folder.isEmpty()) return relative;
    if (IsPathSeparator(folder.back())) return folder + relative;
    return folder + u'/' + relative;
}

QString DisplayPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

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
        RaiseFromCode(ec ? ec : std::make_error_code(std::errc::file_exists));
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

namespace {

// Sorts names without regard to case, names equal so in their binary order. Names of plain
// ASCII (most are) compare through a lower-cased copy made once, which orders them as the
// case-insensitive comparison does; any other pair is compared by Qt.
void SortByName(QStringList& names) {
    struct Key {
        QString name;
        std::string lower;  // the name lower-cased, for ASCII names only
        bool ascii = true;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(names.size()));
    for (QString& name : names) {
        Key key{std::move(name), {}, true};
        key.lower.reserve(static_cast<size_t>(key.name.size()));
        for (const QChar c : key.name) {
            const char16_t u = c.unicode();
            if (u >= 0x80) {
                key.ascii = false;
                break;
            }
            key.lower.push_back(static_cast<char>(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u));
        }
        keys.push_back(std::move(key));
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        const int c = a.ascii && b.ascii ? a.lower.compare(b.lower)
                                         : a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(keys[static_cast<size_t>(i)].name);
}

}  // namespace

QStringList FileSystem::ListFolder(const QString& path, QStringList* unreadable) const {
    const QString folder = Resolve(path);
    QStringList names;
    QStringList undecodable;
#ifdef _WIN32
    std::error_code ec;
    const fs::path fsFolder = ToFsPath(folder);
    if (!fs::is_directory(fsFolder, ec)) return {};
    fs::directory_iterator it(fsFolder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const QString name = FromFsName(it->path().filename());
        if (!IsHiddenName(folder, name)) names.push_back(name);
    }
    if (ec) RaiseFromCode(ec);
#else
    // The entries straight from the system: a listing of thousands of sets costs one small
    // string apiece.
    const QByteArray fsFolder = QFile::encodeName(folder);
    struct stat info {};
    if (::stat(fsFolder.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    DIR* dir = ::opendir(fsFolder.constData());
    if (!dir) RaiseFromCode(std::error_code(errno, std::generic_category()));
    int failure = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            failure = errno;
            break;
        }
        const char* raw = entry->d_name;
        if (raw[0] == '.') continue;  // ".", ".." and hidden entries
        bool ascii = true;
        for (const char* p = raw; *p; ++p) ascii = ascii && static_cast<unsigned char>(*p) < 0x80;
        QString name = QFile::decodeName(raw);
        // Plain ASCII always decodes to itself; other bytes must come back from the text.
        if (ascii || QFile::encodeName(name) == QByteArrayView(raw))
            names.push_back(std::move(name));
        else
            undecodable.push_back(std::move(name));
    }
    ::closedir(dir);
    if (failure != 0) RaiseFromCode(std::error_code(failure, std::generic_category()));
#endif
    SortByName(names);
    SortByName(undecodable);
    if (unreadable) *unreadable = undecodable;
    return names;
}

void FileSystem::CopyFile(const QString& from, const QString& to) const {
    WriteFileAtomically(to, ReadWholeFile(from));
}

FileSystem::FolderIndex FileSystem::Index(const QString& folder) const {
    FolderIndex index;
    index.folder_ = Resolve(folder);
    std::error_code ec;
    fs::directory_iterator it(ToFsPath(index.folder_), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        FolderIndex::Entry entry;
        entry.name = FromFsName(it->path().filename());
        std::error_code typeError;
        entry.isFile = it->is_regular_file(typeError);  // follows links, like FileExists
        const QString key = entry.name.toCaseFolded();
        auto existing = index.entries_.find(key);
        if (existing == index.entries_.end() || entry.name < existing->name)
            index.entries_.insert(key, entry);
    }
    return index;
}

QString FileSystem::FolderIndex::file(const QString& name) const {
    auto it = entries_.find(name.toCaseFolded());
    if (it == entries_.end() || !it->isFile) return {};
    return JoinPath(folder_, it->name);
}

bool IsPortableFileName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    if (name.size() > 255 || name.toUtf8().size() > 255) return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
        if (QStringView(u"/\\:?*<>|\"").contains(c)) return false;
    }
    if (name.endsWith(u'.') || name.endsWith(u' ')) return false;
    // Windows reserves the device names, whatever follows a dot.
    const QString stem = name.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList devices = [] {
        QStringList list{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                         QStringLiteral("NUL")};
        for (int i = 1; i <= 9; ++i) {
            list.push_back(QStringLiteral("COM") + QString::number(i));
            list.push_back(QStringLiteral("LPT") + QString::number(i));
        }
        return list;
    }();
    return !devices.contains(stem);
}

bool IsValidNewSetName(const QString& name) {
    return IsPortableFileName(name) && !name.startsWith(u'.');
}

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

}  // namespace
#endif

#ifndef _WIN32
namespace {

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
    FileBytes all = ReadRegularFile(path);
    whole_ = std::move(all.bytes);
    size_ = all.size;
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
    return whole_.mid(static_cast<qsizetype>(offset), static_cast<qsizetype>(length));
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
    QFile file(FileSystem::Resolve(path));
    if (!QFileInfo(file.fileName()).isFile()) Raise(err::FileNotFound);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) Raise(err::PermissionDenied);
    result.size = static_cast<std::uint64_t>(file.size());
    result.bytes = file.read(static_cast<qint64>(std::min<std::uint64_t>(limit, result.size)));
    if (file.error() != QFileDevice::NoError) Raise(err::PathFileAccess);
    return result;
#else
    return ReadOpenFile(OpenForReading(path), limit);
#endif
}

FolderFiles::FolderFiles(const QString& folder) : folder_(folder) {
#ifndef _WIN32
    constexpr int kFolderFlags = O_RDONLY | O_CLOEXEC | O_DIRECTORY | O_NONBLOCK;
    fd_ = ::open(QFile::encodeName(folder).constData(), kFolderFlags);
    if (fd_ < 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const QString resolved = FileSystem::Resolve(folder);
        if (resolved != folder) {
            fd_ = ::open(QFile::encodeName(resolved).constData(), kFolderFlags);
            if (fd_ >= 0) folder_ = resolved;
        }
    }
#endif
}

FolderFiles::~FolderFiles() {
#ifndef _WIN32
    if (fd_ >= 0) ::close(fd_);
#endif
}

FileBytes FolderFiles::read(const QString& name, std::uint64_t limit) const {
#ifndef _WIN32
    if (fd_ >= 0) {
        const int fd = ::openat(fd_, QFile::encodeName(name).constData(), kReadFlags);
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
