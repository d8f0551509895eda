// Data written out to the disk on Windows: FlushFileBuffers on a handle of
// its own.
#include "platform/file_sync.h"

#include <windows.h>

#include "platform/win/system_errors.h"
#include "platform/win/wide_names.h"

int sync_file_to_disk(const char* name)
{
    // A flush needs a handle open for writing; the file is not changed.
    HANDLE handle = CreateFileW(system_name(name).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    int error = 0;
    if (GetFileType(handle) == FILE_TYPE_DISK && !FlushFileBuffers(handle))
        error = errno_for_system_error(GetLastError());
    CloseHandle(handle);
    return error;
}

void start_writing_to_disk(int fd, int64_t offset, int64_t length)
{
    // Windows writes a file's cached data out by itself from early on;
    // there is no call to hand a range over sooner.
    (void)fd;
    (void)offset;
    (void)length;
}
