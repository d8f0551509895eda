// Files open by descriptor on Windows: opened by CreateFileW (UTF-16 name,
// every sharing allowed, so that another process may replace or remove a
// file while the tool reads it) and handed to the C library as a binary
// descriptor, whose reads and writes pass bytes unchanged and whose
// offsets are 64-bit.
#include "platform/descriptor_io.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/win/system_errors.h"
#include "platform/win/wide_names.h"

namespace {

struct OpenRequest {
    DWORD access;
    DWORD disposition;
    int flags;  // of the C library's descriptor
};

OpenRequest open_request(DescriptorAccess access)
{
    switch (access) {
    case DescriptorAccess::read:
    case DescriptorAccess::read_not_waiting: return {GENERIC_READ, OPEN_EXISTING, _O_RDONLY};
    case DescriptorAccess::read_write_not_waiting: return {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, _O_RDWR};
    case DescriptorAccess::create_read_write_not_waiting:
        return {GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS, _O_RDWR};
    case DescriptorAccess::create_write: return {GENERIC_WRITE, CREATE_ALWAYS, _O_WRONLY};
    // CREATE_NEW fails on any name that exists, a link included.
    case DescriptorAccess::create_new: return {GENERIC_WRITE, CREATE_NEW, _O_WRONLY};
    }
    return {GENERIC_READ, OPEN_EXISTING, _O_RDONLY};
}

// CREATE_ALWAYS refuses to make a hidden or system file anew unless it is
// asked for the same attributes, which the file then keeps; it drops the
// old file's other attributes, as before.
DWORD attributes_to_create(const std::wstring& name, DWORD disposition)
{
    if (disposition != CREATE_ALWAYS) return FILE_ATTRIBUTE_NORMAL;
    DWORD existing = GetFileAttributesW(name.c_str());
    if (existing == INVALID_FILE_ATTRIBUTES) return FILE_ATTRIBUTE_NORMAL;
    DWORD kept = existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    return kept ? kept : FILE_ATTRIBUTE_NORMAL;
}

HANDLE handle_of(int fd)
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

}  // namespace

int descriptor_open(const char* name, DescriptorAccess access)
{
    OpenRequest request = open_request(access);
    constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    // Not inheritable: the handle is not handed to programs the tool starts.
    std::wstring system = system_name(name);
    if (beyond_every_limit(system)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    HANDLE handle = CreateFileW(system.c_str(), request.access, share_all, nullptr, request.disposition,
                                attributes_to_create(system, request.disposition), nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail_with_system_error();
        return -1;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), request.flags | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

ptrdiff_t descriptor_read(int fd, void* buf, size_t len)
{
    // One call reads at most what an unsigned int counts.
    unsigned chunk = len > 0x40000000u ? 0x40000000u : static_cast<unsigned>(len);
    return _read(fd, buf, chunk);
}

ptrdiff_t descriptor_write(int fd, const void* buf, size_t len)
{
    unsigned chunk = len > 0x40000000u ? 0x40000000u : static_cast<unsigned>(len);
    return _write(fd, buf, chunk);
}

bool descriptor_seek(int fd, int64_t offset)
{
    return _lseeki64(fd, offset, SEEK_SET) >= 0;
}

bool descriptor_truncate(int fd, int64_t length)
{
    errno_t error = _chsize_s(fd, length);
    if (error != 0) errno = error;
    return error == 0;
}

int64_t descriptor_size(int fd)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_of(fd), &size)) return -1;
    return size.QuadPart;
}

bool descriptor_is_regular_file(int fd)
{
    HANDLE handle = handle_of(fd);
    BY_HANDLE_FILE_INFORMATION info;
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool descriptor_close(int fd)
{
    return _close(fd) == 0;
}
