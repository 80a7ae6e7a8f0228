#include "base/FileSystem.h"

#include "base/AtomicWriter.h"
#include "base/Error.h"

#include <QFileInfo>

#include <filesystem>
#include <system_error>
#include <vector>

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

void FileSystem::CopyFile(const QString& from, const QString& to) const {
    WriteFileAtomically(to, ReadWholeFile(from));
}

}  // namespace vx
