// Listing folders: the sorted names of a folder's entries, and an index of them for many
// case-insensitive look-ups.
#include "base/Error.h"
#include "base/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace vx {
namespace {

#ifdef _WIN32
bool IsHiddenName(const QString& folder, const QString& name) {
    return name.startsWith(u'.') || QFileInfo(JoinPath(folder, name)).isHidden();
}
#endif

// Sorts names in ListedBefore's order. Names of plain ASCII (most are) compare through a
// lower-cased copy made once, which orders them as the case-insensitive comparison does; any
// other pair is compared by ListedBefore itself.
void SortByName(QStringList& names) {
    struct Key {
        QString name;
        std::string lower;  // the name lower-cased, for ASCII names only
        bool ascii = true;
    };
    std::vector<Key> keys;
    keys.reserve(static_cast<size_t>(names.size()));
    for (QString& name : names) {
        Key key{std::move(name), {}, true};
        key.lower.reserve(static_cast<size_t>(key.name.size()));
        for (const QChar c : key.name) {
            const char16_t u = c.unicode();
            if (u >= 0x80) {
                key.ascii = false;
                break;
            }
            key.lower.push_back(static_cast<char>(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u));
        }
        keys.push_back(std::move(key));
    }
    // The keys stay put and their places are sorted, so that a swap moves four bytes.
    std::vector<std::uint32_t> order(keys.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(), [&keys](std::uint32_t i, std::uint32_t j) {
        const Key& a = keys[i];
        const Key& b = keys[j];
        if (!a.ascii || !b.ascii) return ListedBefore(a.name, b.name);
        const int c = a.lower.compare(b.lower);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(keys[order[static_cast<size_t>(i)]].name);
}

}  // namespace

bool ListedBefore(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
}

QStringList FileSystem::ListFolder(const QString& path, QStringList* unreadable) const {
    const QString folder = Resolve(path);
    QStringList names;
    QStringList undecodable;
#ifdef _WIN32
    std::error_code ec;
    const fs::path fsFolder = ToFsPath(folder);
    if (!fs::is_directory(fsFolder, ec)) return {};
    fs::directory_iterator it(fsFolder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const QString name = FromFsName(it->path().filename());
        if (!IsHiddenName(folder, name)) names.push_back(name);
    }
    if (ec) Raise(ErrorFromErrno(ErrnoOf(ec)));
#else
    // The entries straight from the system: a listing of thousands of sets costs one small
    // string apiece.
    const QByteArray fsFolder = QFile::encodeName(folder);
    struct stat info {};
    if (::stat(fsFolder.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
    DIR* dir = ::opendir(fsFolder.constData());
    if (!dir) Raise(ErrorFromErrno(errno));
    int failure = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            failure = errno;
            break;
        }
        const char* raw = entry->d_name;
        if (raw[0] == '.') continue;  // ".", ".." and hidden entries
        unsigned char high = 0;
        const char* end = raw;
        for (; *end; ++end) high |= static_cast<unsigned char>(*end);
        // Plain ASCII is its own text, read without a decoder; other bytes must come back from
        // the text they decode to.
        if (high < 0x80) {
            names.push_back(QString::fromLatin1(raw, end - raw));
            continue;
        }
        QString name = QFile::decodeName(raw);
        if (QFile::encodeName(name) == QByteArrayView(raw))
            names.push_back(std::move(name));
        else
            undecodable.push_back(std::move(name));
    }
    ::closedir(dir);
    if (failure != 0) Raise(ErrorFromErrno(failure));
#endif
    SortByName(names);
    SortByName(undecodable);
    if (unreadable) *unreadable = undecodable;
    return names;
}

FileSystem::FolderIndex FileSystem::Index(const QString& folder) const {
    FolderIndex index;
    index.folder_ = Resolve(folder);
    std::error_code ec;
    fs::directory_iterator it(ToFsPath(index.folder_), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        FolderIndex::Entry entry;
        entry.name = FromFsName(it->path().filename());
        std::error_code typeError;
        entry.isFile = it->is_regular_file(typeError);  // follows links, like FileExists
        const QString key = entry.name.toCaseFolded();
        auto existing = index.entries_.find(key);
        if (existing == index.entries_.end() || entry.name < existing->name)
            index.entries_.insert(key, entry);
    }
    return index;
}

QString FileSystem::FolderIndex::file(const QString& name) const {
    auto it = entries_.find(name.toCaseFolded());
    if (it == entries_.end() || !it->isFile) return {};
    return JoinPath(folder_, it->name);
}

}  // namespace vx
