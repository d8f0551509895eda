// Windows error codes as C library error numbers.
#include "platform/win/system_errors.h"

#include <cerrno>

namespace {

struct ErrorPair {
    DWORD system;
    int number;
};

// Several system codes may share one errno value, as a sharing violation and a denied access both
// give EACCES, so the table cannot be read backwards. The first row with a code wins.
constexpr ErrorPair error_pairs[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NEGATIVE_SEEK, EINVAL},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
};

}  // namespace

int errno_for_system_error(DWORD error)
{
    for (const ErrorPair& pair : error_pairs)
        if (pair.system == error) return pair.number;
    // Zero has no row either: ERROR_SUCCESS gives EIO, not 0, so only a call that failed should
    // lead here.
    return EIO;
}

bool fail_with_system_error()
{
    // The last error is per thread and later system calls may overwrite it, so call this before
    // any cleanup.
    errno = errno_for_system_error(GetLastError());
    return false;
}
