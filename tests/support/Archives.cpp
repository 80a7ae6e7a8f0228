/*
 * Writes and reads whole archives through libarchive, with the entries held in memory.
 * WriteArchive sets the format, opens the file, then gives a header and its data for each entry
 * and closes; libarchive needs that order. ReadArchiveEntries finds the format from the content
 * and collects entries until the end. Both keep the library's handle in a unique_ptr, so an early
 * return frees it too, and both treat a failure part way as a failure of the whole.
 */
#include "Archives.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace vx::test {
namespace {

// Freeing a writer also closes it if it is still open, but the result is lost here; that is why
// WriteArchive closes it by hand on the good path.
struct WriterCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct ReaderCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
// For entries made with archive_entry_new. Those the reader hands out belong to its handle and
// must not go through this.
struct EntryFreer {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

}  // namespace

bool WriteArchive(const QString& path, ArchiveFormat format,
                  const std::vector<ArchiveEntry>& entries) {
    std::unique_ptr<archive, WriterCloser> owner(archive_write_new());
    archive* a = owner.get();
    switch (format) {
        case ArchiveFormat::Zip:
            archive_write_set_format_zip(a);
            break;
        case ArchiveFormat::ZipStored:
            archive_write_set_format_zip(a);
            archive_write_zip_set_compression_store(a);
            break;
        case ArchiveFormat::Tar:
            // Restricted pax is plain ustar with extended headers added only where an entry needs
            // them.
            archive_write_set_format_pax_restricted(a);
            break;
        case ArchiveFormat::TarGz:
            archive_write_set_format_pax_restricted(a);
            // gzip is a filter around the tar format, so both calls are needed.
            archive_write_add_filter_gzip(a);
            break;
        case ArchiveFormat::SevenZip:
            archive_write_set_format_7zip(a);
            break;
    }
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const ArchiveEntry& e : entries) {
        // A new entry each time, so no link target or size is carried over from the one before.
        std::unique_ptr<archive_entry, EntryFreer> entry(archive_entry_new());
        const QByteArray name = e.path.toUtf8();
        archive_entry_set_pathname_utf8(entry.get(), name.constData());
        archive_entry_set_perm(entry.get(), 0644);
        // A fixed time keeps the entry's date independent of when the test runs.
        archive_entry_set_mtime(entry.get(), 1700000000, 0);
        const QByteArray target = e.target.toUtf8();
        switch (e.kind) {
            case ArchiveEntry::Kind::File:
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                // The size goes out with the header, ahead of the data, so it must be set before
                // archive_write_header.
                archive_entry_set_size(entry.get(), e.bytes.size());
                break;
            case ArchiveEntry::Kind::Folder:
                archive_entry_set_filetype(entry.get(), AE_IFDIR);
                // Replaces the 0644 above: a folder needs its execute bits to be entered once
                // unpacked.
                archive_entry_set_perm(entry.get(), 0755);
                break;
            case ArchiveEntry::Kind::Symlink:
                archive_entry_set_filetype(entry.get(), AE_IFLNK);
                archive_entry_set_symlink_utf8(entry.get(), target.constData());
                break;
            case ArchiveEntry::Kind::Hardlink:
                // A hard link has no file type of its own: it is a regular file with a link target
                // and no data.
                archive_entry_set_filetype(entry.get(), AE_IFREG);
                archive_entry_set_hardlink_utf8(entry.get(), target.constData());
                archive_entry_set_size(entry.get(), 0);
                break;
        }
        // Warnings count as failure too, as they also differ from ARCHIVE_OK.
        if (archive_write_header(a, entry.get()) != ARCHIVE_OK) return false;
        if (e.kind == ArchiveEntry::Kind::File && !e.bytes.isEmpty() &&
            archive_write_data(a, e.bytes.constData(), static_cast<size_t>(e.bytes.size())) !=
                e.bytes.size())
            return false;
    }
    // Closing writes what the format keeps for the end, such as a zip's central directory, so the
    // archive is complete only if this succeeds.
    return archive_write_close(a) == ARCHIVE_OK;
}

std::vector<ArchiveEntry> ReadArchiveEntries(const QString& path) {
    std::unique_ptr<archive, ReaderCloser> owner(archive_read_new());
    archive* a = owner.get();
    archive_read_support_format_all(a);
    archive_read_support_filter_all(a);
#ifdef _WIN32
    // The system's code page may not hold the name; the wide form always does.
    const int opened =
        archive_read_open_filename_w(a, reinterpret_cast<const wchar_t*>(path.utf16()), 64 * 1024);
#else
    const int opened =
        archive_read_open_filename(a, QFile::encodeName(path).constData(), 64 * 1024);
#endif
    if (opened != ARCHIVE_OK) return {};
    std::vector<ArchiveEntry> entries;
    archive_entry* entry = nullptr;
    int header;
    // Any result but ARCHIVE_OK leaves the loop, a warning included; the last one is kept to tell
    // the end of the archive from an error.
    while ((header = archive_read_next_header(a, &entry)) == ARCHIVE_OK) {
#ifdef _WIN32
        const wchar_t* wide = archive_entry_pathname_w(entry);
        const QString name = wide ? QString::fromWCharArray(wide) : QString();
#else
        // Null when the name can't be given as UTF-8; the entry is then kept with an empty name.
        const char* utf8 = archive_entry_pathname_utf8(entry);
        const QString name = QString::fromUtf8(utf8 ? utf8 : "");
#endif
        QByteArray bytes;
        char buffer[64 * 1024];
        la_ssize_t n;
        while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
        if (n < 0) return {};
        // Only folders are told apart: a link comes back as a File with an empty target.
        const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
        entries.emplace_back(name, bytes,
                             folder ? ArchiveEntry::Kind::Folder : ArchiveEntry::Kind::File);
    }
    return header == ARCHIVE_EOF ? entries : std::vector<ArchiveEntry>{};
}

}  // namespace vx::test
