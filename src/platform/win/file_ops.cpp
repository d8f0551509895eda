// File-system services by name over the Windows calls, names in UTF-16 at
// the calls.
#include "platform/file_ops.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/win/system_errors.h"
#include "platform/win/wide_names.h"

namespace {

// A reader that holds the old file open without allowing its removal (an
// editor, a virus scanner) keeps the rename from replacing it; such
// readers hold a file for moments, so the rename is tried again for a
// while before it fails.
constexpr int rename_attempts = 50;
constexpr DWORD rename_retry_ms = 40;

bool held_by_a_reader(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

}  // namespace

bool file_exists(const char* name)
{
    return GetFileAttributesW(wide_text(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int64_t regular_file_size(const char* name)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(wide_text(name).c_str(), GetFileExInfoStandard, &info)) return -1;
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return -1;
    return (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool remove_file(const char* name)
{
    return DeleteFileW(wide_text(name).c_str()) || fail_with_system_error();
}

bool rename_file(const char* from, const char* to)
{
    std::wstring wide_from = wide_text(from);
    std::wstring wide_to = wide_text(to);
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = GetLastError();
        if (!held_by_a_reader(error) || attempt == rename_attempts) {
            errno = errno_for_system_error(error);
            return false;
        }
        Sleep(rename_retry_ms);
    }
}

const char* error_text(int error)
{
    return strerror(error);
}

void keep_standard_streams_apart()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1) continue;
        int null_fd = _open("NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
        if (null_fd >= 0 && null_fd != fd) {
            _dup2(null_fd, fd);
            _close(null_fd);
        }
    }
}

bool descriptor_file_identity(int fd, FileIdentity& identity)
{
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}
