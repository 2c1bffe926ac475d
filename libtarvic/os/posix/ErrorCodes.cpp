/*
 * Translates errno values into the error codes of the layer, with one table for files and another
 * for sockets. PathErrnoToErrorCode sits on top of the file table and looks at the file system to
 * tell a missing file from a missing directory. Values without a case of their own end in a
 * general code.
 */
#include "os/ErrorCodes.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "utils/PathUtils.h"

namespace tarvic::os
{
// Meant for a call that has failed: there is no case for 0, so it would come out as the general
// failure.
ErrorCode FileErrnoToErrorCode(int error)
{
    switch (error)
    {
    case EPERM:
    case EACCES:
    case EROFS:
        return kErrorCodeAccessDenied;
    case ENOENT:
    case ENOTDIR:
        return kErrorCodeFileNotFound;
    case EINTR:
    case EINPROGRESS:
        return kErrorCodeIOPending;
    case EIO:
    case EBADF:
        return kErrorCodeInvalidHandle;
    case ENOEXEC:
        return kErrorCodeBadFormat;
    case EBUSY:
        return kErrorCodeLockViolation;
    case EEXIST:
        return kErrorCodeFileExists;
    case EISDIR:
        return kErrorCodeCannotMake;
    // A seek to a negative position gives EINVAL and a seek on a pipe gives ESPIPE. EINVAL from
    // other calls gets the same code.
    case EINVAL:
    case ESPIPE:
        return kErrorCodeSeek;
    case ENFILE:
    case EMFILE:
        return kErrorCodeTooManyOpenFiles;
    case ENOSPC:
        return kErrorCodeHandleDiskFull;
    case EPIPE:
        return kErrorCodeWriteFault;
    case EAGAIN:
        return kErrorCodeSharingViolation;
    case ENAMETOOLONG:
        return kErrorCodeFileNameTooLong;
    case ENOTEMPTY:
        return kErrorCodeDirectoryNotEmpty;
    case ENOSYS:
        return kErrorCodeNotSupported;
    default:
        return kErrorCodeGenFailure;
    }
}

ErrorCode PathErrnoToErrorCode(std::string_view path, int error)
{
    if (error != ENOENT)
        return FileErrnoToErrorCode(error);
    // For "/a/b/c.txt" the result is path not found when "/a/b" cannot be examined, and file not
    // found when it can. The stat may overwrite errno, which does no harm because the caller's
    // value came in as an argument.
    const std::string directory = utils::PathUtils::DirectoryName(path);
    struct stat info;
    if (!directory.empty() && stat(directory.c_str(), &info) != 0)
        return kErrorCodePathNotFound;
    return kErrorCodeFileNotFound;
}

int32_t SocketErrnoToErrorCode(int error)
{
    switch (error)
    {
    // Without this case success would fall through to the default and read as a failure.
    case 0:
        return 0;
    case EPERM:
    case EACCES:
        return 10013;
    // Connecting to a local socket whose path does not exist gives ENOENT, which is reported like
    // a refused connection.
    case ENOENT:
    case ECONNREFUSED:
        return 10061;
    case EINTR:
        return 10004;
    case ENXIO:
        return 11001;
    case EBADF:
    case ENOTTY:
    case ENOTSOCK:
        return 10038;
    case ENOMEM:
    case ENOBUFS:
        return 10055;
    case EFAULT:
        return 10014;
    case ENODEV:
    case ECONNABORTED:
    case ENOSR:
        return 10050;
    case EINVAL:
        return 10022;
    case EMFILE:
        return 10024;
    case EPIPE:
        return 10058;
    // EWOULDBLOCK has the same value on Linux, so this covers it; a second label for it would not
    // compile.
    case EAGAIN:
        return 10035;
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case EDESTADDRREQ:
        return 10039;
    case EMSGSIZE:
        return 10040;
    case ENOPROTOOPT:
        return 10042;
    case EPROTONOSUPPORT:
        return 10043;
    case ESOCKTNOSUPPORT:
        return 10044;
    case EOPNOTSUPP:
        return 10045;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETUNREACH:
        return 10051;
    case ECONNRESET:
        return 10054;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    case ETIMEDOUT:
        return 10060;
    case EHOSTDOWN:
        return 10064;
    case EHOSTUNREACH:
        return 10065;
    default:
        return 10107;
    }
}
} // namespace tarvic::os
