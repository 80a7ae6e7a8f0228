#pragma once

// The file system: the path and name rules (Paths.h), reading files (FileReading.h) and the
// service that looks names up without regard to case, creates, deletes, copies and lists.
#include "base/FileReading.h"
#include "base/Paths.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace vx {

// The file-system service. Every name is matched without regard to letter case on every
// platform: each path component that does not exist as spelled is looked up among its
// parent's entries ignoring case, so "ships.bm2" finds "SHIPS.BM2" and writing "Ships.bm2"
// replaces an existing "ships.bm2".
class FileSystem {
public:
    // The path with every component that exists under another spelling replaced by the
    // spelling on disk; components that do not exist at all are kept as given.
    static QString Resolve(const QString& path);
    // The name on disk of the entry of `folder` (itself spelled as on disk) that is named
    // `name` without regard to case (EntryMatch); empty when there is none.
    static QString EntryIgnoringCase(const QString& folder, const QString& name);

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

// Picks, from a folder's entries as the system gives them (in no order), the one whose name is
// `name` without regard to case: the entry spelled exactly so when there is one, else the
// first in sorted order, so that the choice is stable. A new set's name is looked up among all
// the collection's folders: where both names are plain ASCII they are compared as bytes, so
// that only an entry that matches, or holds other characters, becomes a string.
class EntryMatch {
public:
    explicit EntryMatch(const QString& name);
    // An entry's name in the file system's encoding, or as text.
    void see(const char* entryName);
    void see(const QString& entryName);
    // The entry found, as spelled on disk; empty when none matched.
    const QString& found() const { return found_; }

private:
    QString name_;
    QByteArray wanted_;  // name_ in the file system's encoding
    bool wantedAscii_ = true;
    bool exact_ = false;  // found_ is spelled as name_
    QString found_;
};

// Whether name `a` comes before `b` in ListFolder's order: without regard to case, names equal
// so in their binary order.
bool ListedBefore(const QString& a, const QString& b);

}  // namespace vx
