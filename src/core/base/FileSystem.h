#pragma once

#include "base/FileStamp.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <filesystem>

#include <cstdint>

namespace vx {

// The path rules of the two systems, as plain functions of a style so that the tests cover
// both on any system; the program uses the native style.
enum class PathStyle { Posix, Windows };
#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// "/" separates path components; on Windows "\\" does too.
bool IsPathSeparator(QChar c, PathStyle style = kNativePathStyle);

// The length of the root a path starts with: its leading separators, after a drive letter
// and colon on Windows ("C:/" is 3, "C:" 2, "/" 1); 0 for a relative path.
qsizetype PathRootLength(QStringView path, PathStyle style = kNativePathStyle);

// A path or name between Qt's strings and the standard library's paths, in the system's
// encoding of file names.
std::filesystem::path ToFsPath(const QString& path);
QString FromFsName(const std::filesystem::path& name);

// Joins a folder path and a relative part with one separator ("a" + "b/c" -> "a/b/c").
QString JoinPath(const QString& folder, const QString& relative);

// A path as the user should read it in a message (native separators).
QString DisplayPath(const QString& path);

// The file-system service. Every name is matched without regard to letter case on every
// platform: each path component that does not exist as spelled is looked up among its
// parent's entries ignoring case, so "ships.bm2" finds "SHIPS.BM2" and writing "Ships.bm2"
// replaces an existing "ships.bm2".
class FileSystem {
public:
    // The path with every component that exists under another spelling replaced by the
    // spelling on disk; components that do not exist at all are kept as given.
    static QString Resolve(const QString& path);

    bool FileExists(const QString& path) const;  // a file, not a folder
    bool FolderExists(const QString& path) const;

    // Creates one folder. Fails with 76 when the parent is missing, 52 for a name the file
    // system refuses, 58 when a file or folder of that name (in any case) exists.
    void CreateFolder(const QString& path) const;

    // Deletes a folder with everything in it, read-only entries included. A symbolic link,
    // the folder itself or one inside it, is removed as a link: what it points to is never
    // touched.
    void DeleteFolder(const QString& path) const;

    // The names of a folder's entries (folders and files), without hidden entries, sorted
    // without regard to case. A missing folder lists nothing. Names that are not valid text in
    // the file system's encoding (bytes that are no UTF-8 on Linux) cannot be opened through
    // any path the program makes from them: they are left out, and given, as they would read
    // with each undecodable byte shown as U+FFFD, in `unreadable` when it is not null.
    QStringList ListFolder(const QString& path, QStringList* unreadable = nullptr) const;

    // Byte copy of a file over an existing one, replacing it atomically.
    void CopyFile(const QString& from, const QString& to) const;

    // One listing of a folder, for many case-insensitive look-ups without touching the disk.
    class FolderIndex {
    public:
        // Full path of the regular file with this name (in any case), or empty.
        QString file(const QString& name) const;

    private:
        friend class FileSystem;
        struct Entry {
            QString name;
            bool isFile = false;
        };
        QString folder_;
        QHash<QString, Entry> entries_;  // keyed by the case-folded name
    };
    FolderIndex Index(const QString& folder) const;
};

// True for a name that can be one file or folder name on Windows and on Linux alike: not
// empty, "." or "..", no characters from / \ : ? * < > | " or control characters, no
// trailing dot or space, no device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, also
// with an extension), and at most 255 characters and 255 bytes.
bool IsPortableFileName(const QString& name);

// True for a name a new set folder may take: a portable file name that does not start with a
// dot, since listings leave such hidden folders out and the set would never show.
bool IsValidNewSetName(const QString& name);

// The start of a file, or all of it, and the file's length.
struct FileBytes {
    QByteArray bytes;
    std::uint64_t size = 0;
};

// Reads up to `limit` bytes from the start of a file, opened only when it is a regular file
// and without blocking (a named pipe or a device under the name never hangs the program). The
// name is tried as spelled first and resolved without regard to case only when that fails, so
// reading many files costs one open apiece. Fails with 53 when the name is missing or is no
// regular file, 70 when the file cannot be opened, 75 when reading fails.
FileBytes ReadRegularFile(const QString& path, std::uint64_t limit = UINT64_MAX);

// A regular file held open to read pieces of it, opened under the rules of ReadRegularFile
// (the same failures). On Windows the whole file is read at once and pieces come from memory.
class RegularFile {
public:
    explicit RegularFile(const QString& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // The file's length when it was opened.
    std::uint64_t size() const { return size_; }
    // Up to `length` bytes from `offset`, fewer where the file ends sooner; 75 when reading
    // fails.
    QByteArray readAt(std::uint64_t offset, std::uint64_t length) const;

private:
    std::uint64_t size_ = 0;
    int fd_ = -1;
    QByteArray whole_;  // Windows
};

// Reads a whole regular file (as ReadRegularFile); 53 when it is missing.
QByteArray ReadWholeFile(const QString& path);

// One folder held open for reading several of its files: each file is opened relative to the
// folder, so the kernel walks the folder's path once and then looks up one name a file,
// instead of walking the whole path for every file. The rules are ReadRegularFile's (regular
// files only, never blocking on a pipe), except that a name is taken exactly as spelled: a
// name missing so fails with 53 and the caller looks it up without regard to case. The
// folder's own path is tried as spelled, then resolved. Where the folder cannot be held open
// (or on Windows) every read falls back to ReadRegularFile on the joined path.
class FolderFiles {
public:
    explicit FolderFiles(const QString& folder);
    ~FolderFiles();
    FolderFiles(const FolderFiles&) = delete;
    FolderFiles& operator=(const FolderFiles&) = delete;

    const QString& folder() const { return folder_; }
    FileBytes read(const QString& name, std::uint64_t limit = UINT64_MAX) const;
    // The stamp of the file `name`, taken as spelled (FileStamp.cpp).
    FileStamp stamp(const QString& name) const;

private:
    QString folder_;
    int fd_ = -1;
};

}  // namespace vx
