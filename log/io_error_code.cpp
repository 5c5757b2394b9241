#include "log/io_error_code.h"

#include <cerrno>

namespace kelvorin {

int InOutErrorCode(int systemError, bool onShare) {
    using namespace io_code;
    switch (systemError) {
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return kInvalidFileName;
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    // What the log must never be: a link (refused by O_NOFOLLOW), a folder, a pipe or a
    // device.
    case ELOOP:
    case EISDIR:
    case ENXIO:
    case ENODEV:
        return kAccessDenied;
    case EBADF:
        return kInvalidHandle;
    case ENOMEM:
        return kNotEnoughMemory;
    case EIO:
        return onShare ? kNetworkError : kWriteFault;
    case EAGAIN:
        // A part of the file that another program keeps locked (network shares).
        return kLockViolation;
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ECONNREFUSED:
    case ENOTCONN:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ESTALE:
    case EREMOTEIO:
    case ENOLINK:
    case ECOMM:
    case ENOLCK:
        // A file server out of reach, or one that lost the file or its lock.
        return kNetworkError;
    case EINVAL:
        return kInvalidParameter;
    case ENOSPC:
    case EDQUOT:
        return kDiskFull;
    case EPIPE:
        return kBrokenPipe;
    case EFBIG:
    case EOVERFLOW:
        // Beyond the process's file size limit or the file system's largest file.
        return kFileTooLarge;
    default:
        return kDeviceError;
    }
}

int LockErrorCode(int systemError, bool onShare) {
    switch (systemError) {
    case EWOULDBLOCK:
    // Some network file systems refuse a lock that another client holds with EACCES.
    case EACCES:
        return io_code::kSharingViolation;
    default:
        return InOutErrorCode(systemError, onShare);
    }
}

} // namespace kelvorin
