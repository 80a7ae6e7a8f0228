#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace vx::test {

// One entry of an archive a test writes.
struct ArchiveEntry {
    enum class Kind { File, Folder, Symlink, Hardlink };
    ArchiveEntry(QString entryPath, QByteArray content, Kind entryKind = Kind::File,
                 QString linkTarget = {})
        : path(std::move(entryPath)),
          bytes(std::move(content)),
          kind(entryKind),
          target(std::move(linkTarget)) {}

    QString path;  // as stored, unchanged: "../x" and "/x" are written as they are
    QByteArray bytes;
    Kind kind = Kind::File;
    QString target;  // what a link points to
};

enum class ArchiveFormat { Zip, ZipStored, Tar, TarGz, SevenZip };

// Writes the entries, in order, as an archive through libarchive's writer; false on failure.
bool WriteArchive(const QString& path, ArchiveFormat format,
                  const std::vector<ArchiveEntry>& entries);

// The entries of an archive in the order it holds them, files with their bytes (paths as
// the archive gives them in UTF-8); nothing when it cannot be read to its end.
std::vector<ArchiveEntry> ReadArchiveEntries(const QString& path);

}  // namespace vx::test
