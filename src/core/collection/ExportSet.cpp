#include "collection/ExportSet.h"

#include "base/Error.h"
#include "base/FileReading.h"
#include "base/Guard.h"
#include "base/Paths.h"
#include "collection/AddSets.h"
#include "collection/CheckDir.h"
#include "collection/frmChooseSet.h"
#include "ships/ShipGraphics.h"

#include <QDateTime>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace vx {
namespace {

const QString kTitle = QStringLiteral("Export Ship Set");
const QString kGuardPrefix = QStringLiteral("Error Exporting Ship Set. ExportShipSet() :");
// Files go into the zip in pieces of this size, so that the progress dialog moves and its
// Cancel answers within a file.
constexpr qsizetype kPieceBytes = 256 * 1024;

// A file of the set on its way into the zip: its name in the set's folder, its bytes and when
// it was last changed.
struct SetFile {
    QString name;
    QByteArray bytes;
    QDateTime modified;
};

// Reads the nine files the scan uses of a set into `files`. Gives why the set cannot be
// exported, or empty: a file missing, a link (adding a folder leaves links out, so a zip must
// not carry what one points at), or no longer a picture of its size.
QString ReadSetFiles(MainState& m, const QString& folder, std::vector<SetFile>& files) {
    SetPictures pictures(m.app.fs(), folder);
    std::vector<QString> bases{QStringLiteral("ships")};
    bases.insert(bases.end(), m.app.RollNames.begin(), m.app.RollNames.end());
    for (const QString& base : bases) {
        const bool sheet = files.empty();
        const QSize wanted =
            sheet ? QSize(kSheetWidth, kSheetHeight) : QSize(kRollWidth, kRollHeight);
        std::optional<SetPictures::Found> found;
        try {
            found = pictures.find(base);
        } catch (const Error&) {
            return QFileInfo(pictures.lastTried()).fileName() +
                   QStringLiteral(" is not a picture the program can read");
        }
        if (!found)
            return QStringLiteral("it has no %1.bm2 or %1.bmp that is a regular file").arg(base);
        const QFileInfo info(found->path);
        if (info.isSymLink())
            return info.fileName() +
                   QStringLiteral(" is a link; only files kept in the set's folder are exported");
        if (found->size != wanted)
            return info.fileName() + QStringLiteral(" is %1 x %2 pixels, not %3 x %4")
                                         .arg(found->size.width())
                                         .arg(found->size.height())
                                         .arg(wanted.width())
                                         .arg(wanted.height());
        const std::uint64_t most = MaxBitmapFileBytes(static_cast<std::uint64_t>(wanted.width()),
                                                      static_cast<std::uint64_t>(wanted.height()));
        FileBytes read = ReadRegularFile(found->path, most + 1);
        if (read.size > most)
            return info.fileName() + QStringLiteral(" is longer than a picture of its size can be");
        files.push_back({info.fileName(), std::move(read.bytes), info.lastModified()});
    }
    return {};
}

struct ArchiveWriterFree {
    void operator()(archive* a) const { archive_write_free(a); }
};

la_ssize_t AppendToZip(archive*, void* zip, const void* buffer, size_t length) {
    static_cast<QByteArray*>(zip)->append(static_cast<const char*>(buffer),
                                          static_cast<qsizetype>(length));
    return static_cast<la_ssize_t>(length);
}

// Fails with the library's words when one of its calls did not succeed.
void Check(archive* a, int result) {
    if (result >= ARCHIVE_WARN) return;
    const char* words = archive_error_string(a);
    Raise(err::PathFileAccess, words ? QString::fromLocal8Bit(words) : QString());
}

// The library's type for permission bits: 16 bits on Windows, mode_t elsewhere.
using PermissionBits = decltype(archive_entry_perm(nullptr));

void WriteEntryHeader(archive* a, const QString& path, unsigned type, PermissionBits mode,
                      std::int64_t size, const QDateTime& modified) {
    const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                              &archive_entry_free);
#ifdef _WIN32
    // On Windows the library converts names from their wide form; a name given only as UTF-8
    // reaches the zip writer as no name at all.
    archive_entry_copy_pathname_w(entry.get(), path.toStdWString().c_str());
#else
    archive_entry_set_pathname_utf8(entry.get(), path.toUtf8().constData());
#endif
    archive_entry_set_filetype(entry.get(), type);
    archive_entry_set_perm(entry.get(), mode);
    archive_entry_set_size(entry.get(), size);
    if (modified.isValid()) archive_entry_set_mtime(entry.get(), modified.toSecsSinceEpoch(), 0);
    Check(a, archive_write_header(a, entry.get()));
}

// The zip of a set: its folder, then its files in it, deflated. `packed` is told the bytes
// packed so far and gives false to stop; nothing then.
template <typename Packed>
std::optional<QByteArray> ZipSet(const QString& setName, const std::vector<SetFile>& files,
                                 Packed packed) {
    // Made before the archive, so that it outlives the archive's last flush into it, which
    // comes when the archive is freed, also after a Cancel or a failure.
    QByteArray zip;
    const std::unique_ptr<archive, ArchiveWriterFree> owner(archive_write_new());
    archive* a = owner.get();
    if (!a) Raise(err::PathFileAccess);
    Check(a, archive_write_set_format_zip(a));
    // Names in UTF-8, flagged so, whatever the system's code page: a set's name reads back the
    // same everywhere.
    Check(a, archive_write_set_format_option(a, "zip", "hdrcharset", "UTF-8"));
    // The fastest deflate: half the time of the default for a zip 3 % larger.
    Check(a, archive_write_set_format_option(a, "zip", "compression-level", "1"));
    Check(a, archive_write_set_bytes_in_last_block(a, 1));
    Check(a, archive_write_open(a, &zip, nullptr, AppendToZip, nullptr));

    const QDateTime folderTime =
        std::max_element(files.begin(), files.end(), [](const SetFile& x, const SetFile& y) {
            return x.modified < y.modified;
        })->modified;
    WriteEntryHeader(a, setName + u'/', AE_IFDIR, 0755, 0, folderTime);
    std::int64_t done = 0;
    for (const SetFile& file : files) {
        WriteEntryHeader(a, setName + u'/' + file.name, AE_IFREG, 0644, file.bytes.size(),
                         file.modified);
        for (qsizetype at = 0; at < file.bytes.size(); at += kPieceBytes) {
            const qsizetype piece = std::min(kPieceBytes, file.bytes.size() - at);
            const la_ssize_t written =
                archive_write_data(a, file.bytes.constData() + at, static_cast<size_t>(piece));
            if (written != piece) Check(a, ARCHIVE_FATAL);
            done += piece;
            if (!packed(done)) return std::nullopt;
        }
        Check(a, archive_write_finish_entry(a));
    }
    Check(a, archive_write_close(a));
    return zip;
}

}  // namespace

std::int32_t FocusedSet(const MainState& m) {
    if (m.focusedCell < 0 || m.focusedCell >= kGridCells) return -1;
    const std::int64_t set = std::int64_t{m.PageOffset} + m.focusedCell / kShipCount;
    return set < m.CollectionCount ? static_cast<std::int32_t>(set) : -1;
}

void ExportShipSet(MainState& m, const WriteStep* step) {
    m.StopAnimation();
    if (m.CollectionCount <= 0) return;
    Shell& shell = m.app.shell;

    std::int32_t set = FocusedSet(m);
    if (set < 0) {
        // The set on the page's first row is picked to begin with.
        frmChooseSet chooser(shell, kTitle, m.CollectionNames,
                             std::clamp<std::int32_t>(m.PageOffset, 0, m.CollectionCount - 1));
        chooser.visible = true;
        shell.showModal(chooser);
        set = chooser.chosen;
        if (set < 0 || set >= m.CollectionCount) return;
    }
    const QString name = m.CollectionNames[set];
    const QString target = shell.chooseSaveFile(kTitle, name + QStringLiteral(".zip"),
                                                QStringLiteral("Zip archives (*.zip)"));
    if (target.isEmpty()) return;

    Guarded(shell, kGuardPrefix, AfterFailure::GoOnWithReason, [&] {
        std::vector<SetFile> files;
        const QString folder = JoinPath(m.app.programPath(QStringLiteral("Shipsets")), name);
        if (const QString refusal = ReadSetFiles(m, folder, files); !refusal.isEmpty()) {
            shell.msgBox(
                QStringLiteral("Ship set [") + name + QStringLiteral("] not exported: ") + refusal,
                QStringLiteral("Error : Not Exported"));
            return;
        }
        std::int64_t total = 0;
        for (const SetFile& file : files) total += file.bytes.size();
        std::unique_ptr<Progress> progress;
        if (total >= kExportProgressFromBytes)
            progress = shell.openProgress(
                kTitle, QStringLiteral("Exporting ship set [") + name + QStringLiteral("]..."),
                kProgressSteps);
        const std::optional<QByteArray> zip = ZipSet(name, files, [&](std::int64_t done) {
            if (!progress) return true;
            progress->setValue(static_cast<int>(done * kProgressSteps / total));
            return !progress->wasCancelled();
        });
        if (!zip) return;  // cancelled: nothing written
        WriteFileAtomically(target, *zip, step);
        progress.reset();
        m.lblStatus.caption = QStringLiteral("Exported ship set [") + name +
                              QStringLiteral("] as ") + DisplayPath(target);
    });
}

}  // namespace vx
