/*
 * Converts paths between Qt and the standard library, finds roots, joins parts, and checks names
 * against the rules of both systems. It works on the text alone and does not look at the disk.
 */
#include "base/Paths.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace fs = std::filesystem;

namespace vx {

fs::path ToFsPath(const QString& path) {
#ifdef _WIN32
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

QString FromFsName(const fs::path& name) {
#ifdef _WIN32
    return QString::fromStdWString(name.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(name.string()));
#endif
}

bool IsPathSeparator(QChar c, PathStyle style) {
    return c == u'/' || (style == PathStyle::Windows && c == u'\\');
}

qsizetype PathRootLength(QStringView path, PathStyle style) {
    // Leading separators are all counted, so "//a" gives 2.
    qsizetype length = 0;
    if (style == PathStyle::Windows && path.size() >= 2 && path[1] == u':' && path[0].isLetter())
        length = 2;
    while (length < path.size() && IsPathSeparator(path[length], style)) ++length;
    return length;
}

QString JoinPath(const QString& folder, const QString& relative) {
    // A separator put before the relative part here would turn it into a path from the root.
    if (folder.isEmpty()) return relative;
    if (IsPathSeparator(folder.back())) return folder + relative;
    return folder + u'/' + relative;
}

QString DisplayPath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

FileNameFault PortableFileNameFault(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return FileNameFault::Empty;
    // The first test counts UTF-16 units, the second bytes: 100 characters of three bytes each
    // pass the one but make 300 bytes and fail the other.
    if (name.size() > 255 || name.toUtf8().size() > 255) return FileNameFault::TooLong;
    for (const QChar c : name)
        if (QStringView(u"/\\:?*<>|\"").contains(c)) return FileNameFault::SpecialCharacter;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return FileNameFault::ControlCharacter;
    // This must come before the trailing space test, which would also match a name of spaces
    // alone.
    if (name.count(u' ') == name.size()) return FileNameFault::OnlySpaces;
    if (name.endsWith(u'.')) return FileNameFault::TrailingDot;
    if (name.endsWith(u' ')) return FileNameFault::TrailingSpace;
    // Windows reserves the device names, whatever follows a dot.
    const QString stem = name.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList devices = [] {
        QStringList list{QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                         QStringLiteral("NUL")};
        for (int i = 1; i <= 9; ++i) {
            list.push_back(QStringLiteral("COM") + QString::number(i));
            list.push_back(QStringLiteral("LPT") + QString::number(i));
        }
        return list;
    }();
    // The stem ends at the first dot and is trimmed and upper-cased, so "nul .txt" and
    // "aux.tar.gz" match, while "COM10" does not.
    return devices.contains(stem) ? FileNameFault::DeviceName : FileNameFault::None;
}

}  // namespace vx
