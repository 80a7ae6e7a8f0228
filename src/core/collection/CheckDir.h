#pragma once

#include "base/MainState.h"
#include "collection/ReadAhead.h"

#include <QSize>
#include <QString>

#include <optional>

namespace vx {

// Measures the pictures of one set folder the way the scan does. Sets mostly name their
// files the way the game does, so each name is first measured as spelled: one open per file,
// relative to the folder held open (FolderFiles), which keeps the scan of a large collection
// close to the cost of opening its files. Once a
// name is missing so, one listing of the folder answers the remaining look-ups, whatever the
// letter case on disk.
class SetPictures {
public:
    struct Found {
        QString path;  // the file's path, in its spelling on disk
        QSize size;
    };

    SetPictures(const FileSystem& fs, QString folder)
        : fs_(fs), folder_(std::move(folder)), files_(std::make_unique<FolderFiles>(folder_)) {}
    // With the folder's reads done ahead (SetReadAhead): each name's first measuring uses
    // them, exactly as if it had read the file then.
    SetPictures(const FileSystem& fs, QString folder, ReadAheadSet readAhead);

    // The first of base + ".bm2" and base + ".bmp" that is a file, with its size; nothing when
    // neither is. A file that is no picture fails with the measuring's error (481).
    std::optional<Found> find(const QString& base);
    // The file last looked at, for naming it when it could not be measured.
    const QString& lastTried() const { return tried_; }

private:
    std::optional<Found> measure(const QString& name);
    QSize measureFile(const QString& name);

    const FileSystem& fs_;
    QString folder_;
    std::unique_ptr<FolderFiles> files_;  // the folder held open: one path walk for all
    QHash<QString, ReadAheadFile> readAhead_;
    std::optional<FileSystem::FolderIndex> index_;
    QString tried_;
};

// Decides whether a folder of the collection is a usable ship set: a sheet of the right
// size and eight rolls of the right size, writing a flat roll for every missing one. Each
// problem is told in its own message. A picture that cannot be read refuses the set (with
// the set's name in the message) instead of ending the program.
bool CheckDir(MainState& m, const QString& stDirName);
// The same with the set's reads done ahead; `spoke` is set when a message was shown.
bool CheckDir(MainState& m, const QString& stDirName, ReadAheadSet readAhead, bool& spoke);

// Writes the flat roll of one ship into a set folder. Reports a failure (naming the set)
// and gives false.
bool GenerateRoll(MainState& m, int ship, const QString& setName);

}  // namespace vx
