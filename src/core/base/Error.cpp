#include "base/Error.h"

#include "base/Paths.h"
#include "base/WindowsApi.h"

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

Error::Error(int number, QString description, QString source)
    : number_(number),
      description_(description.isEmpty() ? StandardDescription(number) : std::move(description)),
      source_(std::move(source)),
      what_(QStringLiteral("error %1: %2").arg(number).arg(description_).toStdString()) {}

void Error::setCause(QString file, int errnoValue) {
    file_ = std::move(file);
    systemWords_ = SystemWords(errnoValue);
}

QString Error::reason() const {
    if (file_.isEmpty()) return {};
    return DisplayPath(file_) + QStringLiteral(": ") + systemWords_;
}

QString SystemWords(int errnoValue) {
    switch (errnoValue) {
        case EACCES:
        case EPERM:
            return QStringLiteral("permission denied");
        case ENOSPC:
        case EFBIG:
#ifdef EDQUOT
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
#ifdef _WIN32
        case EBUSY:
            return QStringLiteral("in use by another program");
#endif
        default: {
            QString words = QString::fromLocal8Bit(std::strerror(errnoValue));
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
#ifdef _WIN32
        case EBUSY:  // a file another program holds open, as a locked file always was
#endif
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

int ErrnoOf(const std::error_code& code) {
#ifdef _WIN32
    if (code.category() == std::system_category())
        return ErrnoFromWindowsError(static_cast<unsigned long>(code.value()));
#endif
    return code.value();
}

#ifdef _WIN32
int ErrnoFromWindowsError(unsigned long windowsError) {
    switch (windowsError) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
        case ERROR_CURRENT_DIRECTORY:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return EBUSY;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return EINVAL;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        default:
            return EIO;
    }
}
#endif

std::int32_t Checked32(long long value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        Raise(err::Overflow);
    return static_cast<std::int32_t>(value);
}

}  // namespace vx
