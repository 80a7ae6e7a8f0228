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

// True for a name that can be one file or folder name on Windows and on Linux alike: not
// empty, "." or "..", no characters from / \ : ? * < > | " or control characters, no
// trailing dot or space, no device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, also
// with an extension), and at most 255 characters and 255 bytes.
bool IsPortableFileName(const QString& name);

// True for a name a new set folder may take: a portable file name that does not start with a
// dot, since listings leave such hidden folders out and the set would never show.
bool IsValidNewSetName(const QString& name);

}  // namespace vx
