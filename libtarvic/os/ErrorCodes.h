#pragma once

#include <cstdint>
#include <string_view>

namespace tarvic::os
{
// Operating-system layer results in Windows numbering; the class library's
// file and socket code expects these codes. The layer never throws for them.
enum ErrorCode : int32_t
{
    kErrorCodeSuccess = 0,
    kErrorCodeFileNotFound = 2,
    kErrorCodePathNotFound = 3,
    kErrorCodeTooManyOpenFiles = 4,
    kErrorCodeAccessDenied = 5,
    kErrorCodeInvalidHandle = 6,
    kErrorCodeBadFormat = 11,
    kErrorCodeSeek = 25,
    kErrorCodeWriteFault = 29,
    kErrorCodeGenFailure = 31,
    kErrorCodeSharingViolation = 32,
    kErrorCodeLockViolation = 33,
    kErrorCodeHandleDiskFull = 39,
    kErrorCodeNotSupported = 50,
    kErrorCodeFileExists = 80,
    kErrorCodeCannotMake = 82,
    kErrorCodeInvalidParameter = 87,
    kErrorCodeDirectoryNotEmpty = 145,
    kErrorCodeFileNameTooLong = 206,
    kErrorCodeIOPending = 997,
    kErrorCodeSocketInterrupted = 10004,
    kErrorCodeSocketOperationNotSupported = 10045,
};

// Waits give one of these; time-outs are milliseconds, kInfinite for no limit.
enum WaitStatus : int32_t
{
    kWaitStatusSuccess = 0,
    kWaitStatusFailure = 1,
    kWaitStatusTimeout = 2,
};

constexpr uint32_t kInfinite = 0xFFFFFFFFu;

// errno to error code for operations on open files.
ErrorCode FileErrnoToErrorCode(int error);
// The same for operations on a path: a missing entry inside a missing
// directory is "path not found" (3) rather than "file not found" (2).
ErrorCode PathErrnoToErrorCode(std::string_view path, int error);
// errno to the socket error codes (10004 and up).
int32_t SocketErrnoToErrorCode(int error);

// The calling thread's last error code (set by the socket operations).
void SetLastError(int32_t code);
int32_t GetLastError();
} // namespace tarvic::os
