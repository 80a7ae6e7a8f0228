#pragma once

#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/MainState.h"
#include "collection/ReadAhead.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vx {

// Measures the pictures of one set folder the way the scan does. Sets mostly name their
// files the way the game does, so each name is first measured as spelled: one open per file,
// relative to the folder held open (FolderFiles), which keeps the scan of a large collection
// close to the cost of opening its files. Once a name is missing so, one listing of the folder
// answers the remaining look-ups, whatever the letter case on disk. The folder is opened on
// the first read it needs.
class SetPictures {
public:
    struct Found {
        QString path;  // the file's path, in its spelling on disk
        QSize size;
    };

    SetPictures(const FileSystem& fs, QString folder) : fs_(fs), folder_(std::move(folder)) {}
    // With the folder's names measured ahead (SetReadAhead): each name's first measuring uses
    // them, exactly as if it had measured the file then.
    SetPictures(const FileSystem& fs, ReadAheadSet readAhead);

    // The first of base + ".bm2" and base + ".bmp" that is a file, with its size; nothing when
    // neither is. A file that is no picture fails with the measuring's error (481).
    std::optional<Found> find(const QString& base);
    // The same without the path.
    std::optional<QSize> size(const QString& base);
    // The file last looked at, for naming it when it could not be measured.
    QString lastTried() const;

private:
    std::optional<QSize> measure(const QString& base, QLatin1StringView extension);
    const FolderFiles& files();

    const FileSystem& fs_;
    QString folder_;
    std::unique_ptr<FolderFiles> files_;  // one path walk for all its files
    ReadAheadSet readAhead_;
    std::optional<FileSystem::FolderIndex> index_;
    // The name last tried: as spelled (base and extension) or, once the listing answers, the
    // path it gave.
    QString triedBase_;
    QLatin1StringView triedExtension_;
    QString triedPath_;
};

// Decides whether a folder of the collection is a usable ship set: a sheet of the right
// size and eight rolls of the right size, writing a flat roll for every missing one. What it
// refused or mended is added to `problems` as one line for the set ("Name: reason"); a
// picture that cannot be read refuses the set, naming the file and why.
bool CheckDir(MainState& m, const QString& setName, QStringList& problems);
// The same with the set's reads done ahead.
bool CheckDir(MainState& m, const QString& setName, ReadAheadSet readAhead, QStringList& problems);
// One set checked on its own: its problems are told as a scan tells them (TellSetProblems).
bool CheckDir(MainState& m, const QString& setName);

// Writes the flat roll of one ship into a set folder. On a failure gives false with the
// system's words for it in `failure`.
bool GenerateRoll(MainState& m, int ship, const QString& setName, QString& failure);

// What a line of the problems window says of a set whose missing rolls (`rolls`, their names
// in ship order) were written flat.
QString FlatRollsWritten(const QStringList& rolls);

// The system's words for a failure ("permission denied"), for a line of the problems window.
QString FailureWords(const Error& error);

}  // namespace vx
