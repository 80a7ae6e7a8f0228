#pragma once

#include <QString>
#include <QStringView>

#include <filesystem>

namespace vx {

// The path rules of the two systems, as plain functions of a style so that the tests cover
// both on any system; the program uses the native style.
enum class PathStyle { Posix, Windows };
#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// "/" separates path components; on Windows "\\" does too.
bool IsPathSeparator(QChar c, PathStyle style = kNativePathStyle);

// The length of the root a path starts with: its leading separators, after a drive letter
// and colon on Windows ("C:/" is 3, "C:" 2, "/" 1); 0 for a relative path.
qsizetype PathRootLength(QStringView path, PathStyle style = kNativePathStyle);

// A path or name between Qt's strings and the standard library's paths, in the system's
// encoding of file names.
std::filesystem::path ToFsPath(const QString& path);
QString FromFsName(const std::filesystem::path& name);

// Joins a folder path and a relative part with one separator ("a" + "b/c" -> "a/b/c").
QString JoinPath(const QString& folder, const QString& relative);

// A path as the user should read it in a message (native separators).
QString DisplayPath(const QString& path);

// Why a name cannot be one file or folder name on Windows and on Linux alike, the first
// that holds in this order.
enum class FileNameFault {
    None,
    Empty,             // empty, "." or ".."
    TooLong,           // more than 255 characters, or more than 255 bytes in UTF-8
    SpecialCharacter,  // one of / \ : ? * < > | "
    ControlCharacter,  // a tab, a line break or another control character
    OnlySpaces,        // nothing but spaces
    TrailingDot,       // Windows drops a trailing dot
    TrailingSpace,     // and a trailing space
    DeviceName,        // CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, also with an extension
};
FileNameFault PortableFileNameFault(const QString& name);

// True for a name that can be one file or folder name on Windows and on Linux alike: one
// without any of the faults above.
inline bool IsPortableFileName(const QString& name) {
    return PortableFileNameFault(name) == FileNameFault::None;
}

}  // namespace vx
