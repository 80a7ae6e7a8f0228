/*
 * Finds the picture files of ship sets in an archive or a folder and hands them to the caller's
 * SetFileSink, in a listing pass and a separate reading pass. Listing names the files and measures
 * their sheets; reading delivers the bytes. ReadFolderFiles works from the vector that
 * ListSourceFolder filled, while ReadArchive walks the archive anew and takes nothing from
 * ListArchive. SetFileName decides for both kinds of source which names count. A file that is
 * refused or left out lets the pass go on, whereas a limit on the whole source, a cancel or a
 * damaged archive ends it through the returned SourceOutcome.
 */
#include "collection/SetSources.h"

#include "base/BitmapCodec.h"
#include "base/Error.h"
#include "base/FileSystem.h"
#include "base/Pictures.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace vx {
namespace {

QString LargerThanLimit() {
    return QStringLiteral("is larger than 16 MB");
}

// Counts what a source expands to: every regular file at the larger of its declared size and
// the bytes actually read from it.
class Budget {
public:
    // A new file declared to hold `declared` bytes (-1 when unknown); false beyond the limit.
    bool start(std::int64_t declared) {
        // An unknown size counts as 0 here; read() then adds the bytes as they arrive.
        counted_ = std::max<std::int64_t>(declared, 0);
        total_ += counted_;
        return total_ <= kMaxSourceBytes;
    }
    // The current file has given `read` bytes so far; false beyond the limit.
    bool read(std::int64_t read) {
        // Takes the running total of the current file, not the size of the last piece. Declared
        // 100 and read 60 adds nothing; at 150 the missing 50 are added and counted_ becomes 150,
        // so no byte is counted twice.
        if (read > counted_) {
            total_ += read - counted_;
            counted_ = read;
        }
        return total_ <= kMaxSourceBytes;
    }

private:
    std::int64_t total_ = 0;
    // The share of total_ that the current file has already been charged.
    std::int64_t counted_ = 0;
};

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

QString ArchiveMessage(archive* a) {
    // The library gives null when it has recorded no error. The text belongs to the archive, so it
    // is copied into a QString before the archive is freed.
    const char* text = archive_error_string(a);
    return text ? QString::fromLocal8Bit(text) : QString();
}

QString EntryPath(archive_entry* entry) {
#ifdef _WIN32
    // On Windows the library keeps names in their wide form; the UTF-8 one is not made for a
    // name read from the archive, so a name beyond ASCII would be lost without this.
    if (const wchar_t* wide = archive_entry_pathname_w(entry)) return QString::fromWCharArray(wide);
#endif
    if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
    if (const char* raw = archive_entry_pathname(entry)) return QString::fromLocal8Bit(raw);
    return {};
}

// Only the archive formats and filters that libarchive decodes itself: no filter that would
// run an external program, and no mtree, whose entries name files elsewhere on the disk.
void SupportDownloadFormats(archive* a) {
    archive_read_support_format_zip(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_cpio(a);
    archive_read_support_format_iso9660(a);
    archive_read_support_format_cab(a);
    archive_read_support_format_lha(a);
    archive_read_support_format_xar(a);
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_filter_zstd(a);
    archive_read_support_filter_lz4(a);
    archive_read_support_filter_compress(a);
}

}  // namespace

QString SetFileName(const QString& fileName, const std::array<QString, 8>& rollNames) {
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // Turns away a name without a dot (-1) and one that is nothing but an extension, such as
    // ".bmp" (0).
    if (dot <= 0) return {};
    const QString extension = fileName.mid(dot).toLower();
    if (extension != u".bm2" && extension != u".bmp") return {};
    const QString base = fileName.left(dot);
    if (base.compare(u"ships", Qt::CaseInsensitive) == 0)
        return QStringLiteral("ships") + extension;
    // The spelling of the result comes from the roll name in lower case, so files that differ only
    // in case end up under one name.
    for (const QString& roll : rollNames)
        if (base.compare(roll, Qt::CaseInsensitive) == 0) return roll.toLower() + extension;
    return {};
}

// Splits an archive path into its plain parts: "a/./b//ships.bmp" gives a, b, ships.bmp. Any ".."
// is refused, even in "a/../b", which would stay inside.
std::optional<QStringList> SafeArchivePath(const QString& path) {
    // Has to come before the split: the loop drops empty parts, so "/a" would otherwise pass as
    // "a".
    if (path.startsWith(u'/') || path.startsWith(u'\\')) return std::nullopt;
    QStringList parts;
    QString slashed = path;
    slashed.replace(u'\\', u'/');
    for (const QString& part : slashed.split(u'/')) {
        if (part.isEmpty() || part == u".") continue;
        if (part == u"..") return std::nullopt;
        parts.push_back(part);
    }
    // "C:..." names a drive, whatever follows.
    if (!parts.isEmpty() && parts.front().size() >= 2 && parts.front()[1] == u':' &&
        parts.front()[0].isLetter())
        return std::nullopt;
    if (parts.isEmpty()) return std::nullopt;
    return parts;
}

namespace {

// What an archive entry is to the add: a file of a set, one left out, or nothing of a set's.
struct EntryUse {
    enum class Kind { Skip, Take, LeaveOut };
    Kind kind = Kind::Skip;
    SourceFile file;
    QString reason;  // for LeaveOut
};

// Tests the name first, so that links and devices are reported only where they bear the name of a
// set file; everything else is skipped without a word.
EntryUse UseOf(archive_entry* entry, const std::array<QString, 8>& rollNames) {
    using Kind = EntryUse::Kind;
    const QString found = EntryPath(entry);
    QString slashed = found;
    slashed.replace(u'\\', u'/');
    const QString name =
        SetFileName(slashed.section(u'/', -1, -1, QString::SectionSkipEmpty), rollNames);
    const auto type = archive_entry_filetype(entry);
    if (name.isEmpty() || type == AE_IFDIR) return {};
    // A hard link, a symbolic link or a device carries nothing of its own.
    if (type == AE_IFLNK || archive_entry_hardlink(entry) || archive_entry_symlink(entry))
        return {Kind::LeaveOut, {}, LeftOutAsLink()};
    if (type != AE_IFREG) return {Kind::LeaveOut, {}, LeftOutAsNoRegularFile()};
    const std::optional<QStringList> parts = SafeArchivePath(found);
    if (!parts) return {Kind::LeaveOut, {}, LeftOutAsOutside()};
    SourceFile file;
    // "pack/red/ships.bmp" gives the folder "pack/red"; a file at the top gives an empty one.
    file.folder = parts->mid(0, parts->size() - 1).join(u'/');
    file.name = name;
    file.found = found;
    // The -1 of an unknown size passes the later checks against kMaxSetFileBytes, so the reading
    // loops must count the bytes themselves.
    file.size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    return {Kind::Take, std::move(file), {}};
}

// Holds for every entry that UseOf can take, so a file has been started in the Budget before any
// of its bytes are read.
bool CountsAgainstBudget(archive_entry* entry) {
    return archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry) &&
           !archive_entry_symlink(entry);
}

// Opens an archive for reading; nothing when it cannot be opened (the outcome says why).
std::unique_ptr<archive, ArchiveCloser> OpenArchive(const QString& path, SourceOutcome& failed) {
    // From here on every return frees the archive; the error message must be fetched before that.
    std::unique_ptr<archive, ArchiveCloser> owner(archive_read_new());
    archive* a = owner.get();
    if (!a) {
        failed = {SourceOutcome::Kind::Unreadable, {}};
        return nullptr;
    }
    SupportDownloadFormats(a);
#ifdef _WIN32
    const int opened =
        archive_read_open_filename_w(a, reinterpret_cast<const wchar_t*>(path.utf16()), 64 * 1024);
#else
    const int opened =
        archive_read_open_filename(a, QFile::encodeName(path).constData(), 64 * 1024);
#endif
    if (opened != ARCHIVE_OK) {
        failed = {SourceOutcome::Kind::Unreadable, ArchiveMessage(a)};
        return nullptr;
    }
    return owner;
}

// Walks the entries' headers of an archive, giving each to `visit` (which may read its data);
// stops at the end, at a damaged header, or when `visit` gives an outcome.
template <typename Visit>
SourceOutcome EachEntry(const QString& path, SetFileSink& sink, Visit visit) {
    using Kind = SourceOutcome::Kind;
    SourceOutcome failed;
    const std::unique_ptr<archive, ArchiveCloser> owner = OpenArchive(path, failed);
    if (!owner) return failed;
    archive* a = owner.get();
    bool anyEntry = false;
    for (;;) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(a, &entry);
        if (header == ARCHIVE_EOF) break;
        if (header == ARCHIVE_RETRY) continue;
        // Worse than a warning: the walk cannot go on. At the first header the source counts as no
        // readable archive, after at least one entry as a damaged one. An entry that came with a
        // mere warning is still visited.
        if (header < ARCHIVE_WARN)
            return {anyEntry ? Kind::Damaged : Kind::Unreadable, ArchiveMessage(a)};
        anyEntry = true;
        // With -1 the library counts the bytes consumed from the archive file itself, so progress
        // runs against its size on disk and not against the unpacked size.
        if (!sink.keepGoing(archive_filter_bytes(a, -1))) return {Kind::Cancelled, {}};
        if (std::optional<SourceOutcome> stop = visit(a, entry)) return *stop;
    }
    return {};
}

// Relies on the lower-case names SetFileName gives; matches both ships.bmp and ships.bm2.
bool IsSheetName(const QString& name) {
    return name.startsWith(QStringLiteral("ships."));
}

// The size of the picture the current entry holds, unpacked up to kMaxSetFileBytes; none
// when it is no picture or larger.
QSize MeasureEntry(archive* a, SetFileSink& sink) {
    QByteArray bytes;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
        if (n == 0) break;
        // Both codes are negative, so they must be caught before the test for failure below.
        if (n == ARCHIVE_RETRY || n == ARCHIVE_WARN) continue;
        if (n < 0 || bytes.size() + n > kMaxSetFileBytes) return {};
        bytes.append(buffer.data(), static_cast<qsizetype>(n));
        sink.keepGoing(archive_filter_bytes(a, -1));
    }
    // A picture that cannot be measured only leaves the size empty; the file is still listed.
    try {
        return MeasureBitmap(bytes);
    } catch (const Error&) {
        return {};
    }
}

}  // namespace

QString LeftOutAsLink() {
    return QStringLiteral("is a link");
}
QString LeftOutAsNoRegularFile() {
    return QStringLiteral("is not a regular file");
}
QString LeftOutAsOutside() {
    return QStringLiteral("leads out of the archive (\"..\" or a path from the top)");
}

// Unpacks nothing but the sheets, for their size; for other files the header is enough. The budget
// therefore goes by declared sizes here, while ReadArchive also counts the bytes it gets.
SourceOutcome ListArchive(const QString& path, const std::array<QString, 8>& rollNames,
                          SetFileSink& sink) {
    Budget budget;
    return EachEntry(
        path, sink, [&](archive* a, archive_entry* entry) -> std::optional<SourceOutcome> {
            // Files that belong to no set count too, since the limit is on the whole source.
            if (CountsAgainstBudget(entry) &&
                !budget.start(archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1))
                return SourceOutcome{SourceOutcome::Kind::TooLarge, {}};
            EntryUse use = UseOf(entry, rollNames);
            if (use.kind == EntryUse::Kind::Take) {
                if (IsSheetName(use.file.name) && use.file.size <= kMaxSetFileBytes)
                    use.file.sheetSize = MeasureEntry(a, sink);
                sink.list(use.file);
            } else if (use.kind == EntryUse::Kind::LeaveOut)
                sink.leaveOut(EntryPath(entry), use.reason);
            return std::nullopt;
        });
}

SourceOutcome ReadArchive(const QString& path, const std::array<QString, 8>& rollNames,
                          SetFileSink& sink) {
    using Kind = SourceOutcome::Kind;
    Budget budget;
    std::vector<char> buffer(256 * 1024);
    return EachEntry(
        path, sink, [&](archive* a, archive_entry* entry) -> std::optional<SourceOutcome> {
            // Entries left out are passed over silently here; ListArchive is the one that reports
            // them.
            if (!CountsAgainstBudget(entry)) return std::nullopt;
            if (!budget.start(archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1))
                return SourceOutcome{Kind::TooLarge, {}};
            const EntryUse use = UseOf(entry, rollNames);
            if (use.kind != EntryUse::Kind::Take) return std::nullopt;
            const SourceFile& file = use.file;
            if (file.size > kMaxSetFileBytes) {
                sink.refuse(file, LargerThanLimit());
                return std::nullopt;
            }

            QByteArray bytes;
            // The size was checked against kMaxSetFileBytes above, so a false declaration cannot
            // reserve more than that.
            if (file.size > 0) bytes.reserve(static_cast<qsizetype>(file.size));
            QString problem;
            for (;;) {
                const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
                if (n == 0) break;
                if (n == ARCHIVE_RETRY || n == ARCHIVE_WARN) continue;
                // After a fatal error the archive cannot be read further, so the pass ends; the
                // other failures below cost only this file.
                if (n == ARCHIVE_FATAL) return SourceOutcome{Kind::Damaged, ArchiveMessage(a)};
                if (n < 0) {
                    problem = QStringLiteral("cannot be unpacked (") + ArchiveMessage(a) + u')';
                    break;
                }
                // Catches a file whose size was unknown or declared too small. The test precedes
                // the append, so bytes never grows beyond the limit.
                if (bytes.size() + n > kMaxSetFileBytes) {
                    problem = LargerThanLimit();
                    break;
                }
                bytes.append(buffer.data(), static_cast<qsizetype>(n));
                if (!budget.read(bytes.size())) return SourceOutcome{Kind::TooLarge, {}};
                if (!sink.keepGoing(archive_filter_bytes(a, -1)))
                    return SourceOutcome{Kind::Cancelled, {}};
            }
            if (problem.isEmpty())
                sink.take(file, bytes);
            else
                sink.refuse(file, problem);
            return std::nullopt;
        });
}

namespace {

// The source itself is depth 0, so folders down to depth 32 are listed and deeper ones are passed
// over.
constexpr int kMaxFolderDepth = 32;
// Counts over the whole search, not per folder.
constexpr int kMaxFolderEntries = 100000;
// The listing of a large folder lets the caller look up this often.
constexpr int kEntriesBetweenLooks = 256;

// A folder of the source still to be listed.
struct PendingFolder {
    // dir is the place on disk, folder the same place as seen from the source, joined with "/" and
    // empty for the source itself.
    fs::path dir;
    QString folder;
    int depth;
};

using FolderEntries = std::vector<std::pair<QString, fs::path>>;

// The entries of one folder, sorted by name, counted against the search's limit; nothing when
// they could be listed, else why the source is unreadable or the listing stopped.
std::optional<SourceOutcome> ListSorted(const fs::path& dir, int& entries, SetFileSink& sink,
                                        FolderEntries& out) {
    using Kind = SourceOutcome::Kind;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (++entries > kMaxFolderEntries)
            return SourceOutcome{Kind::Unreadable, QStringLiteral("too many files to search")};
        if (entries % kEntriesBetweenLooks == 0 && !sink.keepGoing(0))
            return SourceOutcome{Kind::Cancelled, {}};
        out.emplace_back(FromFsName(it->path().filename()), it->path());
    }
    // A failed step also ends the loop, so without this test a half-read folder would pass for a
    // complete one.
    if (ec) return SourceOutcome{Kind::Unreadable, QString::fromStdString(ec.message())};
    // The system lists a folder in no fixed order; sorting makes the outcome repeatable.
    std::sort(out.begin(), out.end());
    return std::nullopt;
}

}  // namespace

SourceOutcome ListSourceFolder(const QString& path, const std::array<QString, 8>& rollNames,
                               const QString& skipPrefix, SetFileSink& sink,
                               std::vector<SourceFile>& files) {
    int entries = 0;
    std::vector<PendingFolder> pending{{ToFsPath(path), QString(), 0}};
    while (!pending.empty()) {
        // A copy, because pop_back destroys the element.
        const PendingFolder at = pending.back();
        pending.pop_back();
        FolderEntries children;
        if (std::optional<SourceOutcome> failed = ListSorted(at.dir, entries, sink, children))
            return *failed;
        // Gathered apart so that they can go onto the stack in reverse: with a and b, b is pushed
        // first and a is popped first, and the folders within a come before b.
        std::vector<PendingFolder> subfolders;
        for (const auto& [name, child] : children) {
            std::error_code ec;
            // Does not follow links, so a symbolic link to a folder is not entered and cannot lead
            // the search in a circle.
            const fs::file_status status = fs::symlink_status(child, ec);
            if (ec) continue;
            const QString inSource = at.folder.isEmpty() ? name : at.folder + u'/' + name;
            if (fs::is_directory(status)) {
                // Every name starts with an empty prefix, so without the first test an empty one
                // would skip all subfolders.
                if (!skipPrefix.isEmpty() && name.startsWith(skipPrefix)) continue;
                if (at.depth < kMaxFolderDepth)
                    subfolders.push_back({child, inSource, at.depth + 1});
                continue;
            }
            const QString setName = SetFileName(name, rollNames);
            if (setName.isEmpty()) continue;
            if (fs::is_symlink(status)) {
                sink.leaveOut(inSource, LeftOutAsLink());
            } else if (!fs::is_regular_file(status)) {
                sink.leaveOut(inSource, LeftOutAsNoRegularFile());
            } else {
                const auto size = static_cast<std::int64_t>(fs::file_size(child, ec));
                if (ec) continue;
                SourceFile file{at.folder, setName, inSource, size, FromFsName(child), {}};
                if (IsSheetName(setName) && size <= kMaxSetFileBytes) {
                    try {
                        file.sheetSize = PictureSize(file.path);
                    } catch (const Error&) {
                        // No picture: the set's check names it.
                    }
                }
                // Listed before the move, which empties file.
                sink.list(file);
                files.push_back(std::move(file));
            }
        }
        // Depth first, in name order.
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
    return {};
}

SourceOutcome ReadFolderFiles(const std::vector<SourceFile>& files, SetFileSink& sink) {
    using Kind = SourceOutcome::Kind;
    constexpr qint64 kPiece = 256 * 1024;
    Budget budget;
    std::int64_t read = 0;
    for (const SourceFile& file : files) {
        if (!sink.keepGoing(read)) return {Kind::Cancelled, {}};
        // Uses the size found by the listing; if the file has grown since, budget.read below adds
        // the difference.
        if (!budget.start(file.size)) return {Kind::TooLarge, {}};
        if (file.size > kMaxSetFileBytes) {
            sink.refuse(file, LargerThanLimit());
            continue;
        }
        QFile in(file.path);
        if (!in.open(QIODevice::ReadOnly)) {
            sink.refuse(file, QStringLiteral("cannot be read"));
            continue;
        }
        // In pieces, so that a long file lets the caller look up between them.
        QByteArray bytes;
        bool failed = false;
        // May overshoot the limit by up to one piece, which is how the check after the loop
        // recognises a file that is too large. One exactly at the limit gets another read, which
        // comes back empty and ends the loop.
        while (bytes.size() <= kMaxSetFileBytes) {
            const QByteArray piece = in.read(kPiece);
            // A failed read can also give an empty piece, so the error is checked before emptiness
            // is taken for the end of the file.
            if (in.error() != QFileDevice::NoError) {
                failed = true;
                break;
            }
            if (piece.isEmpty()) break;
            bytes.append(piece);
            if (!budget.read(bytes.size())) return {Kind::TooLarge, {}};
            if (!sink.keepGoing(read + bytes.size())) return {Kind::Cancelled, {}};
        }
        if (failed) {
            sink.refuse(file, QStringLiteral("cannot be read"));
            continue;
        }
        if (bytes.size() > kMaxSetFileBytes) {
            sink.refuse(file, LargerThanLimit());
            continue;
        }
        read += bytes.size();
        sink.take(file, bytes);
    }
    return {};
}

}  // namespace vx
