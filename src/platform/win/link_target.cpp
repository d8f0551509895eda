// Where a name leads on Windows: a symbolic link is resolved by the system
// to the final name of the file it leads to, and a path's directory part
// ends at its last "\" or "/" or at its drive ("C:").
#include "platform/link_target.h"

#include <vector>
#include <windows.h>

#include "platform/win/wide_names.h"

namespace {

// The length of a drive prefix ("C:"), 0 when there is none.
size_t drive_length(const std::string& path)
{
    bool letter = path.size() >= 2 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return letter && path[1] == ':' ? 2 : 0;
}

// The final name the system gives an open file, without the "\\?\" that
// marks a name beyond the usual length limit.
bool final_name(HANDLE handle, std::string& name)
{
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD n = GetFinalPathNameByHandleW(handle, buf.data(), static_cast<DWORD>(buf.size()), FILE_NAME_NORMALIZED);
        if (n == 0) return false;
        if (n < buf.size()) break;
        buf.resize(n + 1);
    }
    const wchar_t* start = buf.data();
    if (wcsncmp(start, L"\\\\?\\", 4) == 0 && start[5] == L':') start += 4;
    name = utf8_text(start);
    return true;
}

}  // namespace

std::string follow_links(const std::string& name)
{
    std::wstring wide = system_name(name.c_str());
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return name;
    HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return name;
    std::string target;
    bool known = final_name(handle, target);
    CloseHandle(handle);
    return known ? target : name;
}

std::string directory_of(const std::string& path)
{
    size_t drive = drive_length(path);
    size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos || separator < drive) return drive ? path.substr(0, drive) : ".";
    // The root keeps its separator: "/tags" gives "/", "C:\tags" gives "C:\".
    if (separator == drive) return path.substr(0, drive + 1);
    return path.substr(0, separator);
}

bool regular_file_or_missing(const std::string& path)
{
    DWORD attributes = GetFileAttributesW(system_name(path.c_str()).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return false;
    std::string directory = directory_of(path);
    return directory == "." || GetFileAttributesW(system_name(directory.c_str()).c_str()) != INVALID_FILE_ATTRIBUTES;
}
