// What a file is on Windows: the volume's serial number and the file's
// index tell files apart (the C library's st_ino is 0 for every file), the
// last-write time its age.
#include "platform/file_status.h"

#include <io.h>
#include <windows.h>

#include "platform/win/wide_names.h"

namespace {

bool status_of_handle(HANDLE handle, FileStatus& status)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    status.identity.device = info.dwVolumeSerialNumber;
    status.identity.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    status.size = static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    uint64_t ticks = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime;
    status.modified_ns = static_cast<int64_t>(ticks) * 100;  // ticks of 100 ns
    status.regular = GetFileType(handle) == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    return true;
}

}  // namespace

bool file_status(const char* name, FileStatus& status)
{
    // Opened for no access at all, briefly, and sharing everything: the
    // look never stands in the way of the tool replacing the file.
    HANDLE handle = CreateFileW(system_name(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool known = status_of_handle(handle, status);
    CloseHandle(handle);
    return known;
}

bool descriptor_status(int fd, FileStatus& status)
{
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    return handle != INVALID_HANDLE_VALUE && status_of_handle(handle, status);
}
