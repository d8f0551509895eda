// File-system services by name over the Windows calls, names in UTF-16 at
// the calls.
#include "platform/file_ops.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

#include "platform/win/file_security.h"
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

// The class of SetFileInformationByHandle for a rename with flags, which
// MinGW-w64 declares only for a later _WIN32_WINNT than it can be given:
// FileDispositionInfoEx is 21, this the one after it.
constexpr auto file_rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The rename with the POSIX semantics of Windows 10 and later: a reader
// that opened the old file allowing its deletion (as the tool and the
// server do) keeps reading the old file while the new one takes its name.
// Older systems refuse the call, and MoveFileExW does the rename then.
bool replace_posix_style(const std::wstring& from, const std::wstring& to, DWORD& error)
{
    HANDLE handle = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return false;
    }
    std::wstring full = full_path(to);
    size_t name_bytes = full.size() * sizeof(wchar_t);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name_bytes);
    memcpy(info->FileName, full.data(), name_bytes);
    bool renamed = !full.empty() &&
                   SetFileInformationByHandle(handle, file_rename_info_ex, info, static_cast<DWORD>(buffer.size()));
    error = renamed ? ERROR_SUCCESS : GetLastError();
    CloseHandle(handle);
    return renamed;
}

}  // namespace

bool file_exists(const char* name)
{
    return GetFileAttributesW(system_name(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int64_t regular_file_size(const char* name)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (!GetFileAttributesExW(system_name(name).c_str(), GetFileExInfoStandard, &info)) return -1;
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return -1;
    return (static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

bool name_exists(const char* name)
{
    return file_exists(name);
}

bool remove_file(const char* name)
{
    return DeleteFileW(system_name(name).c_str()) || fail_with_system_error();
}

int remove_leftover(const char* name)
{
    std::wstring wide = system_name(name);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : errno_for_system_error(error);
    }
    // A read-only file is removed all the same, as unlink removes it.
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return DeleteFileW(wide.c_str()) ? 0 : errno_for_system_error(GetLastError());
    if (RemoveDirectoryW(wide.c_str())) return 0;
    DWORD error = GetLastError();
    return error == ERROR_DIR_NOT_EMPTY ? EISDIR : errno_for_system_error(error);
}

int try_creating_file(const char* name)
{
    std::wstring wide = system_name(name);
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return errno_for_system_error(GetLastError());
    CloseHandle(handle);
    return 0;
}

// A file made on Windows gets the attributes of its folder's defaults and
// the security of its folder.  Of the model's, it is given the owner,
// group and access list (as on POSIX the owner, group and mode), then the
// attributes a user sets: read-only, hidden and archive.
void give_mode_and_owner_of(const char* model, const char* name)
{
    std::wstring wide_model = system_name(model);
    DWORD from = GetFileAttributesW(wide_model.c_str());
    if (from == INVALID_FILE_ATTRIBUTES || (from & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) return;
    std::wstring wide = system_name(name);
    DWORD to = GetFileAttributesW(wide.c_str());
    if (to == INVALID_FILE_ATTRIBUTES || (to & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) return;
    give_security_of(wide_model, wide);
    DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    SetFileAttributesW(wide.c_str(), (to & ~kept) | (from & kept));
}

uint64_t name_count(const char* name)
{
    HANDLE handle = CreateFileW(system_name(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info;
    bool regular = GetFileInformationByHandle(handle, &info) && GetFileType(handle) == FILE_TYPE_DISK &&
                   !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    return regular ? info.nNumberOfLinks : 0;
}

int give_name_a_file_of_its_own(const char* name, const char* temp, bool keep_bytes)
{
    std::wstring wide_name = system_name(name);
    std::wstring wide_temp = system_name(temp);
    // Both fail on a temp that exists (a link included), as an exclusive
    // create does.
    bool made = false;
    if (keep_bytes) {
        made = CopyFileW(wide_name.c_str(), wide_temp.c_str(), TRUE);
    } else {
        HANDLE empty = CreateFileW(wide_temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        made = empty != INVALID_HANDLE_VALUE;
        if (made) CloseHandle(empty);
    }
    if (!made) return errno_for_system_error(GetLastError());
    give_mode_and_owner_of(name, temp);
    if (rename_file(temp, name)) return 0;
    int error = errno;
    DeleteFileW(wide_temp.c_str());
    return error;
}

bool rename_file(const char* from, const char* to)
{
    std::wstring wide_from = system_name(from);
    std::wstring wide_to = system_name(to);
    for (int attempt = 1;; ++attempt) {
        DWORD error = ERROR_SUCCESS;
        if (replace_posix_style(wide_from, wide_to, error)) return true;
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            errno = errno_for_system_error(error);
            return false;
        }
        if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        error = GetLastError();
        if (!held_by_a_reader(error) || attempt == rename_attempts) {
            errno = errno_for_system_error(error);
            return false;
        }
        Sleep(rename_retry_ms);
    }
}

// The texts of the errors a run reports, as the GNU C library words them,
// so that a failure reads the same on every system (the Windows C
// library's own differ here and there: "Filename too long").
struct ErrorText {
    int number;
    const char* text;
};

constexpr ErrorText error_texts[] = {
    {ENOENT, "No such file or directory"},
    {EACCES, "Permission denied"},
    {EEXIST, "File exists"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {EMFILE, "Too many open files"},
    {ENOSPC, "No space left on device"},
    {EROFS, "Read-only file system"},
    {EPIPE, "Broken pipe"},
    {ENAMETOOLONG, "File name too long"},
    {ENOTEMPTY, "Directory not empty"},
    {EXDEV, "Invalid cross-device link"},
    {EBADF, "Bad file descriptor"},
    {ENOMEM, "Cannot allocate memory"},
    {EIO, "Input/output error"},
    {EFBIG, "File too large"},
};

const char* error_text(int error)
{
    for (const ErrorText& known : error_texts)
        if (known.number == error) return known.text;
    return strerror(error);
}

// Windows has no file-size limit of a process, and no signal for one.
void report_file_size_limit_as_write_error() {}

bool name_file_identity(const char* name, FileIdentity& identity)
{
    HANDLE handle = CreateFileW(system_name(name).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    if (fd < 0) {
        CloseHandle(handle);
        return false;
    }
    bool known = descriptor_file_identity(fd, identity);
    _close(fd);
    return known;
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
