#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vx {

// Limits on what one source may give: a small download must not fill the disk. A file of a
// set may hold at most kMaxSetFileBytes; a source may unpack to at most kMaxSourceBytes of
// regular files, whatever they are (what the add then writes has a cap of its own, AddSets.h).
inline constexpr std::int64_t kMaxSetFileBytes = 16ll * 1024 * 1024;
inline constexpr std::int64_t kMaxSourceBytes = 200ll * 1024 * 1024;

// The name a set's file gets in its folder when `fileName` is one a set uses: the ships
// picture or one of the eight rolls, ".bm2" or ".bmp", in any letter case ("SHIPS.BMP" gives
// "ships.bmp"); empty for any other name.
QString SetFileName(const QString& fileName, const std::array<QString, 8>& rollNames);

// The folders and file name of a path inside an archive, or nothing when the path must not
// be followed: absolute paths (also with a drive letter or a UNC prefix) and paths with a ".."
// component. Both slashes separate; empty and "." components are dropped.
std::optional<QStringList> SafeArchivePath(const QString& path);

// A file of a set found in a source.
struct SourceFile {
    QString folder;          // its folder inside the source, '/'-separated, empty at the top
    QString name;            // the name SetFileName gave it
    QString found;           // its path inside the source as found there, to name it by
    std::int64_t size = -1;  // as the source declares or lists it; -1 when it does not say
    QString path;            // a folder source's file on disk; empty inside an archive
    // A ships picture's size as measured while listing; none for a roll, or for a file that is
    // no picture the program can read.
    QSize sheetSize;
};

// Why an entry named like a set's picture is left out of its set.
QString LeftOutAsLink();
QString LeftOutAsNoRegularFile();
QString LeftOutAsOutside();

// Where the files found in a source go. A source is listed first (list, leaveOut), without
// its files' bytes, and read afterwards (take, refuse), in the same order.
class SetFileSink {
public:
    virtual ~SetFileSink() = default;
    // Listing: a file of a set.
    virtual void list(const SourceFile& file) = 0;
    // Listing: an entry named like a set's picture that is not taken, with the reason
    // (LeftOutAs...).
    virtual void leaveOut(const QString& found, const QString& reason) = 0;
    // Reading: a file of a set with its bytes.
    virtual void take(const SourceFile& file, const QByteArray& bytes) = 0;
    // Reading: a file of a set that cannot be taken, and why ("is larger than 16 MB", ...).
    virtual void refuse(const SourceFile& file, const QString& reason) = 0;
    // Called now and then, within long files too, with the bytes of the source read so far;
    // false stops the listing or the reading.
    virtual bool keepGoing(std::int64_t bytesRead) = 0;
};

// How listing or reading a source ended. When it is not Done, nothing of the source may be
// added.
struct SourceOutcome {
    enum class Kind { Done, Cancelled, Unreadable, TooLarge, Damaged };
    Kind kind = Kind::Done;
    QString detail;  // the library's own words for Unreadable and Damaged
};

// Lists an archive through libarchive (zip, 7z, rar, tar and the like, also compressed) from
// its entries' headers, unpacking only the ships pictures to measure them: every regular file whose
// name a set uses goes to the sink's list(); links, devices and unsafe paths with such a name to
// leaveOut(); folders and all other files are passed over. An archive whose regular files are
// declared to add up to more than kMaxSourceBytes is TooLarge.
SourceOutcome ListArchive(const QString& path, const std::array<QString, 8>& rollNames,
                          SetFileSink& sink);

// Reads the archive again and hands the bytes of every file that ListArchive listed to the
// sink's take(), in the same order. A file over kMaxSetFileBytes is refused; an archive whose
// files turn out to add up to more than kMaxSourceBytes is TooLarge.
SourceOutcome ReadArchive(const QString& path, const std::array<QString, 8>& rollNames,
                          SetFileSink& sink);

// The same listing for a folder on disk (its ships pictures measured too): its regular files,
// in its subfolders too, depth first in name order, without following links; folders whose names
// start with `skipPrefix` are passed over. The files listed are also kept in `files`, for
// ReadFolderFiles.
SourceOutcome ListSourceFolder(const QString& path, const std::array<QString, 8>& rollNames,
                               const QString& skipPrefix, SetFileSink& sink,
                               std::vector<SourceFile>& files);

// Reads the files ListSourceFolder listed, under the limits of one source.
SourceOutcome ReadFolderFiles(const std::vector<SourceFile>& files, SetFileSink& sink);

}  // namespace vx
