#include "collection/SetSources.h"

#include "base/FileSystem.h"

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
        counted_ = std::max<std::int64_t>(declared, 0);
        total_ += counted_;
        return total_ <= kMaxSourceBytes;
    }
    // The current file has given `read` bytes so far; false beyond the limit.
    bool read(std::int64_t read) {
        if (read > counted_) {
            total_ += read - counted_;
            counted_ = read;
        }
        return total_ <= kMaxSourceBytes;
    }

private:
    std::int64_t total_ = 0;
    std::int64_t counted_ = 0;
};

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

QString ArchiveMessage(archive* a) {
    const char* text = archive_error_string(a);
    return text ? QString::fromLocal8Bit(text) : QString();
}

QString EntryPath(archive_entry* entry) {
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
    if (dot <= 0) return {};
    const QString extension = fileName.mid(dot).toLower();
    if (extension != u".bm2" && extension != u".bmp") return {};
    const QString base = fileName.left(dot);
    if (base.compare(u"ships", Qt::CaseInsensitive) == 0)
        return QStringLiteral("ships") + extension;
    for (const QString& roll : rollNames)
        if (base.compare(roll, Qt::CaseInsensitive) == 0) return roll.toLower() + extension;
    return {};
}

std::optional<QStringList> SafeArchivePath(const QString& path) {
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

SourceOutcome ReadArchive(const QString& path, const std::array<QString, 8>& rollNames,
                          SetFileSink& sink) {
    using Kind = SourceOutcome::Kind;
    std::unique_ptr<archive, ArchiveCloser> owner(archive_read_new());
    archive* a = owner.get();
    if (!a) return {Kind::Unreadable, {}};
    SupportDownloadFormats(a);
#ifdef _WIN32
    const int opened =
        archive_read_open_filename_w(a, reinterpret_cast<const wchar_t*>(path.utf16()), 64 * 1024);
#else
    const int opened =
        archive_read_open_filename(a, QFile::encodeName(path).constData(), 64 * 1024);
#endif
    if (opened != ARCHIVE_OK) return {Kind::Unreadable, ArchiveMessage(a)};

    Budget budget;
    std::vector<char> buffer(256 * 1024);
    bool anyEntry = false;
    for (;;) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(a, &entry);
        if (header == ARCHIVE_EOF) break;
        if (header == ARCHIVE_RETRY) continue;
        if (header < ARCHIVE_WARN)
            return {anyEntry ? Kind::Damaged : Kind::Unreadable, ArchiveMessage(a)};
        anyEntry = true;
        if (!sink.keepGoing(archive_filter_bytes(a, -1))) return {Kind::Cancelled, {}};

        // Regular files only: a hard link, a symbolic link, a device or a folder carries
        // nothing of its own.
        if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) ||
            archive_entry_symlink(entry))
            continue;
        const std::int64_t declared =
            archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
        if (!budget.start(declared)) return {Kind::TooLarge, {}};

        const std::optional<QStringList> parts = SafeArchivePath(EntryPath(entry));
        if (!parts) continue;
        const QString name = SetFileName(parts->back(), rollNames);
        if (name.isEmpty()) continue;
        const QString folder = parts->mid(0, parts->size() - 1).join(u'/');
        if (declared > kMaxSetFileBytes) {
            sink.refuse(folder, name, LargerThanLimit());
            continue;
        }

        QByteArray bytes;
        if (declared > 0) bytes.reserve(static_cast<qsizetype>(declared));
        QString problem;
        for (;;) {
            const la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
            if (n == 0) break;
            if (n == ARCHIVE_RETRY || n == ARCHIVE_WARN) continue;
            if (n == ARCHIVE_FATAL) return {Kind::Damaged, ArchiveMessage(a)};
            if (n < 0) {
                problem = QStringLiteral("cannot be unpacked (") + ArchiveMessage(a) + u')';
                break;
            }
            if (bytes.size() + n > kMaxSetFileBytes) {
                problem = LargerThanLimit();
                break;
            }
            bytes.append(buffer.data(), static_cast<qsizetype>(n));
            if (!budget.read(bytes.size())) return {Kind::TooLarge, {}};
            if (!sink.keepGoing(archive_filter_bytes(a, -1))) return {Kind::Cancelled, {}};
        }
        if (problem.isEmpty())
            sink.take(folder, name, bytes);
        else
            sink.refuse(folder, name, problem);
    }
    return {};
}

namespace {

constexpr int kMaxFolderDepth = 32;
constexpr int kMaxFolderEntries = 100000;

// A file of a set found in a folder source, listed before anything is read.
struct ListedFile {
    QString folder;  // its folder inside the source, '/'-separated, empty at the top
    QString name;    // the name SetFileName gave it
    fs::path file;
    std::int64_t size;
};

// A folder of the source still to be listed.
struct PendingFolder {
    fs::path dir;
    QString folder;
    int depth;
};

using FolderEntries = std::vector<std::pair<QString, fs::path>>;

// The entries of one folder, sorted by name, counted against the search's limit; nothing when
// they could be listed, else why the source is unreadable.
std::optional<SourceOutcome> ListSorted(const fs::path& dir, int& entries, FolderEntries& out) {
    using Kind = SourceOutcome::Kind;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (++entries > kMaxFolderEntries)
            return SourceOutcome{Kind::Unreadable, QStringLiteral("too many files to search")};
        out.emplace_back(FromFsName(it->path().filename()), it->path());
    }
    if (ec) return SourceOutcome{Kind::Unreadable, QString::fromStdString(ec.message())};
    std::sort(out.begin(), out.end());
    return std::nullopt;
}

// Lists the files of sets in a folder and its subfolders, depth first in name order, without
// following links; folders whose names start with `skipPrefix` are passed over.
SourceOutcome ListSetFiles(const QString& path, const std::array<QString, 8>& rollNames,
                           const QString& skipPrefix, std::vector<ListedFile>& found) {
    int entries = 0;
    std::vector<PendingFolder> pending{{ToFsPath(path), QString(), 0}};
    while (!pending.empty()) {
        const PendingFolder at = pending.back();
        pending.pop_back();
        FolderEntries children;
        if (std::optional<SourceOutcome> failed = ListSorted(at.dir, entries, children))
            return *failed;
        std::vector<PendingFolder> subfolders;
        for (const auto& [name, child] : children) {
            std::error_code ec;
            const fs::file_status status = fs::symlink_status(child, ec);
            if (ec) continue;
            if (fs::is_directory(status)) {
                if (!skipPrefix.isEmpty() && name.startsWith(skipPrefix)) continue;
                if (at.depth < kMaxFolderDepth)
                    subfolders.push_back({child,
                                          at.folder.isEmpty() ? name : at.folder + u'/' + name,
                                          at.depth + 1});
            } else if (fs::is_regular_file(status)) {
                const QString setName = SetFileName(name, rollNames);
                if (setName.isEmpty()) continue;
                const auto size = static_cast<std::int64_t>(fs::file_size(child, ec));
                if (!ec) found.push_back({at.folder, setName, child, size});
            }
        }
        // Depth first, in name order.
        pending.insert(pending.end(), subfolders.rbegin(), subfolders.rend());
    }
    return {};
}

// Hands the listed files to the sink under the limits of one source.
SourceOutcome ReadListedFiles(const std::vector<ListedFile>& files, SetFileSink& sink) {
    using Kind = SourceOutcome::Kind;
    Budget budget;
    std::int64_t read = 0;
    for (const ListedFile& file : files) {
        if (!sink.keepGoing(read)) return {Kind::Cancelled, {}};
        if (!budget.start(file.size)) return {Kind::TooLarge, {}};
        if (file.size > kMaxSetFileBytes) {
            sink.refuse(file.folder, file.name, LargerThanLimit());
            continue;
        }
        QFile in(FromFsName(file.file));
        if (!in.open(QIODevice::ReadOnly)) {
            sink.refuse(file.folder, file.name, QStringLiteral("cannot be read"));
            continue;
        }
        const QByteArray bytes = in.read(kMaxSetFileBytes + 1);
        if (in.error() != QFileDevice::NoError) {
            sink.refuse(file.folder, file.name, QStringLiteral("cannot be read"));
            continue;
        }
        if (!budget.read(bytes.size())) return {Kind::TooLarge, {}};
        if (bytes.size() > kMaxSetFileBytes) {
            sink.refuse(file.folder, file.name, LargerThanLimit());
            continue;
        }
        read += bytes.size();
        sink.take(file.folder, file.name, bytes);
    }
    return {};
}

}  // namespace

SourceOutcome ReadFolder(const QString& path, const std::array<QString, 8>& rollNames,
                         SetFileSink& sink, const QString& skipPrefix) {
    // First the list, so that the reading never meets what it writes.
    std::vector<ListedFile> files;
    const SourceOutcome listed = ListSetFiles(path, rollNames, skipPrefix, files);
    if (listed.kind != SourceOutcome::Kind::Done) return listed;
    return ReadListedFiles(files, sink);
}

}  // namespace vx
