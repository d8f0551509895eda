// Data written out to the disk on Windows: FlushFileBuffers on a handle of
// its own.
#include "platform/file_sync.h"

#include <windows.h>

#include "platform/win/system_errors.h"
#include "platform/win/wide_names.h"

namespace {

HANDLE open_for_writing(const std::wstring& name)
{
    return CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A flush needs a handle open for writing; the file is not changed.  A
// read-only file (a tags file given the attribute of the one it replaces)
// opens so only without its attribute, which is put back at once: the
// handle keeps the access it was opened with.
HANDLE open_for_flush(const std::wstring& name)
{
    HANDLE handle = open_for_writing(name);
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) return handle;
    DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY)) return INVALID_HANDLE_VALUE;
    SetFileAttributesW(name.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    handle = open_for_writing(name);
    SetFileAttributesW(name.c_str(), attributes);
    return handle;
}

}  // namespace

int sync_file_to_disk(const char* name)
{
    HANDLE handle = open_for_flush(system_name(name));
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
