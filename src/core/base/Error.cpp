/*
 * Builds and throws the exceptions that carry a classic error number, and translates errno values
 * in two independent ways: ErrorFromErrno picks the number, SystemWords the text. RaiseFor takes
 * the number and the errno value separately, so the caller decides which number goes with a cause.
 * Checked16 reports a value out of range through the same exceptions.
 */
#include "base/Error.h"

#include "base/Paths.h"

#include <cerrno>
#include <cstring>
#include <limits>

namespace vx {

QString StandardDescription(int number) {
    switch (number) {
        case err::Overflow:
            return QStringLiteral("Overflow");
        case err::SubscriptOutOfRange:
            return QStringLiteral("Subscript out of range");
        case err::BitmapWriter:
            return QStringLiteral("Can't perform requested operation");
        case err::BadFileName:
            return QStringLiteral("Bad file name or number");
        case err::FileNotFound:
            return QStringLiteral("File not found");
        case err::FileAlreadyExists:
            return QStringLiteral("File already exists");
        case err::DiskFull:
            return QStringLiteral("Disk full");
        case err::InputPastEndOfFile:
            return QStringLiteral("Input past end of file");
        case err::PermissionDenied:
            return QStringLiteral("Permission denied");
        case err::PathFileAccess:
            return QStringLiteral("Path/File access error");
        case err::PathNotFound:
            return QStringLiteral("Path not found");
        case err::ObjectNotSet:
            return QStringLiteral("Object variable or With block variable not set");
        case err::InvalidPicture:
            return QStringLiteral("Invalid picture");
        default:
            return QStringLiteral("Application-defined or object-defined error");
    }
}

// An empty description is replaced by the standard text, so Error(53) has the what() text "error
// 53: File not found". Members are initialised in the order the class declares them, and what_
// reads description_, so description_ must stay declared before it.
Error::Error(int number, QString description, QString source)
    : number_(number),
      description_(description.isEmpty() ? StandardDescription(number) : std::move(description)),
      source_(std::move(source)),
      what_(QStringLiteral("error %1: %2").arg(number).arg(description_).toStdString()) {}

// The errno value is turned into words here and is not itself kept.
void Error::setCause(QString file, int errnoValue) {
    file_ = std::move(file);
    systemWords_ = SystemWords(errnoValue);
}

QString Error::reason() const {
    // An empty file name counts as no cause, even if setCause stored words with it.
    if (file_.isEmpty()) return {};
    return DisplayPath(file_) + QStringLiteral(": ") + systemWords_;
}

// The grouping differs from that of ErrorFromErrno: ELOOP and EROFS have their own words here, but
// both get the general number 75 there. A value added to one switch does not change the other.
QString SystemWords(int errnoValue) {
    switch (errnoValue) {
        case EACCES:
        case EPERM:
            return QStringLiteral("permission denied");
        case ENOSPC:
        case EFBIG:
#ifdef EDQUOT
        // Not every platform defines EDQUOT, so the label is compiled only where it exists.
        case EDQUOT:
#endif
            return QStringLiteral("disk full");
        case EROFS:
            return QStringLiteral("read-only file system");
        case ENOENT:
            return QStringLiteral("no such file or folder");
        case ENAMETOOLONG:
            return QStringLiteral("name too long");
        case ELOOP:
            return QStringLiteral("a symbolic link is in the way");
        case EISDIR:
            return QStringLiteral("a folder is in the way");
        default: {
            QString words = QString::fromLocal8Bit(std::strerror(errnoValue));
            // Only a capital followed by a lower-case letter is lowered: "Invalid argument"
            // becomes "invalid argument", while "I/O error" keeps its capital. The size test comes
            // first because words[1] needs two characters.
            if (words.size() > 1 && words[1].isLower()) words[0] = words[0].toLower();
            return words;
        }
    }
}

void RaiseFor(int number, const QString& file, int errnoValue) {
    Error error(number);
    error.setCause(file, errnoValue);
    throw error;
}

// With an empty description the constructor supplies the standard text for the number.
void Raise(int number, const QString& description) {
    throw Error(number, description);
}

int ErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return err::FileNotFound;
        case ENOTDIR:
            return err::PathNotFound;
        case EACCES:
        case EPERM:
            return err::PermissionDenied;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return err::DiskFull;
        case EEXIST:
            return err::FileAlreadyExists;
        case ENAMETOOLONG:
        case EINVAL:
            return err::BadFileName;
        default:
            return err::PathFileAccess;
    }
}

// Narrows to 16 bits, failing with overflow (6) outside -32768 to 32767: 32767 passes, 32768
// raises. The test is made on the wide value, since after the cast the excess would be lost.
std::int16_t Checked16(long long value) {
    if (value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        Raise(err::Overflow);
    return static_cast<std::int16_t>(value);
}

}  // namespace vx
