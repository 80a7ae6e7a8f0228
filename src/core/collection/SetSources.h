#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

namespace vx {

// Limits on what one source may give: a small download must not fill the disk.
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

// Where the files found in a source go.
class SetFileSink {
public:
    virtual ~SetFileSink() = default;
    // A file of a set: `folder` is its folder inside the source ('/'-separated as found, empty
    // at the top), `name` the name SetFileName gave it.
    virtual void take(const QString& folder, const QString& name, const QByteArray& bytes) = 0;
    // A file of a set that cannot be taken, and why ("is larger than 16 MB", ...).
    virtual void refuse(const QString& folder, const QString& name, const QString& reason) = 0;
    // Called now and then with the bytes of the source read so far; false stops the reading.
    virtual bool keepGoing(std::int64_t bytesRead) = 0;
};

// How reading a source ended. When it is not Done, nothing of the source may be added.
struct SourceOutcome {
    enum class Kind { Done, Cancelled, Unreadable, TooLarge, Damaged };
    Kind kind = Kind::Done;
    QString detail;  // the library's own words for Unreadable and Damaged
};

// Reads an archive through libarchive (zip, 7z, rar, tar and the like, also compressed) and
// hands every regular file whose name a set uses to the sink. Links, devices, folders, unsafe
// paths and all other files are passed over. A file over kMaxSetFileBytes is refused; an
// archive whose files add up to more than kMaxSourceBytes is TooLarge.
SourceOutcome ReadArchive(const QString& path, const std::array<QString, 8>& rollNames,
                          SetFileSink& sink);

// The same for a folder on disk: its regular files, in its subfolders too, without following
// links; folders whose names start with `skipPrefix` are passed over.
SourceOutcome ReadFolder(const QString& path, const std::array<QString, 8>& rollNames,
                         SetFileSink& sink, const QString& skipPrefix);

}  // namespace vx
