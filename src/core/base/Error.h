#pragma once

#include <QString>

#include <cstdint>
#include <exception>
#include <string>
#include <system_error>

namespace vx {

// Classic run-time error numbers, the ones the program's messages show.
namespace err {
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int BitmapWriter = 17;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int InputPastEndOfFile = 62;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int ObjectNotSet = 91;
constexpr int InvalidPicture = 481;
}  // namespace err

// The text that goes with a classic error number ("File not found" for 53).
QString StandardDescription(int number);

// The system's own words for an errno value, in lower case: "permission denied", "disk full";
// on Windows EBUSY, a file another program holds open, is "in use by another program".
QString SystemWords(int errnoValue);

// A failure carrying a classic error number. Guarded routines catch it and show their
// prefix directly followed by number(). A failure of a file operation may also name the file
// and carry the system's words for its cause, which some messages add as a plain reason.
class Error : public std::exception {
public:
    explicit Error(int number, QString description = {}, QString source = {});

    int number() const noexcept { return number_; }
    const QString& description() const noexcept { return description_; }
    const QString& source() const noexcept { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // Names the file the failure concerns and the errno value behind it.
    void setCause(QString file, int errnoValue);
    const QString& file() const noexcept { return file_; }
    // "<file>: <the system's words>", empty when no file was named.
    QString reason() const;

private:
    int number_;
    QString description_;
    QString source_;
    std::string what_;
    QString file_;
    QString systemWords_;
};

// Fails with `number`, naming `file` and the errno value that caused it.
[[noreturn]] void RaiseFor(int number, const QString& file, int errnoValue);

[[noreturn]] void Raise(int number, const QString& description = {});

// The classic number for a C library errno value from a failed file operation.
int ErrorFromErrno(int errnoValue);

// The errno value for a failure the standard library reports: its errno value, or on Windows
// the errno value that stands for its Windows error code.
int ErrnoOf(const std::error_code& code);

#ifdef _WIN32
// The errno value for a Windows error code (GetLastError): a file another program holds open
// (a sharing or lock violation) is EBUSY, a name too long ENAMETOOLONG, a full disk ENOSPC.
int ErrnoFromWindowsError(unsigned long windowsError);
#endif

// 32-bit signed arithmetic that fails with an overflow error instead of wrapping.
std::int32_t Checked32(long long value);

}  // namespace vx
