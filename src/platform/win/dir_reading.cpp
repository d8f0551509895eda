// Reading a directory on Windows: FindFirstFileExW lists every name of the
// directory (its long names only, never the 8.3 short ones, so that the
// tool's own matching sees the names the user sees).  A spec's directory
// part ends at its last '\' or '/', or at its drive ("C:*.prg").  A
// junction or a link to a directory is never walked into.
#include "platform/dir_reading.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <windows.h>

#include "platform/win/system_errors.h"
#include "platform/win/wide_names.h"

struct DirHandle {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found;
    bool found_unread = false;  // the first entry, fetched with the open
    std::string name;           // the UTF-8 name of the entry last read
};

namespace {

bool has_drive(const char* spec)
{
    return ((spec[0] >= 'A' && spec[0] <= 'Z') || (spec[0] >= 'a' && spec[0] <= 'z')) && spec[1] == ':';
}

void describe(const WIN32_FIND_DATAW& found, DirEntry& entry)
{
    DWORD attributes = found.dwFileAttributes;
    bool directory = attributes & FILE_ATTRIBUTE_DIRECTORY;
    bool reparse = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
    entry.subdirectory = directory && !reparse;
    // A link to a file is opened through to its file, as on POSIX.
    if (directory || (attributes & FILE_ATTRIBUTE_DEVICE)) entry.kind = EntryKind::other;
    else entry.kind = reparse ? EntryKind::unsure : EntryKind::regular;
}

}  // namespace

size_t directory_part_length(const char* spec)
{
    const char* separator = strrchr(spec, '\\');
    const char* slash = strrchr(spec, '/');
    if (!separator || (slash && slash > separator)) separator = slash;
    if (separator) return static_cast<size_t>(separator - spec) + 1;
    return has_drive(spec) ? 2 : 0;
}

// The separator the file spec itself used, so that "src\*.prg" walks into
// "src\lib\"; a spec without one ("*.prg", "C:*.prg") gets '/', so that
// its names are written as on every other system.
char subdirectory_separator(const std::string& dir_part)
{
    size_t last = dir_part.find_last_of("/\\");
    return last == std::string::npos ? '/' : dir_part[last];
}

DirHandle* open_directory(const std::string& dir_part, int& open_error)
{
    std::wstring every_name = system_name((dir_part + "*").c_str());
    if (beyond_every_limit(every_name)) {
        open_error = ENAMETOOLONG;
        return nullptr;
    }
    auto* dir = new (std::nothrow) DirHandle;
    if (!dir) {
        open_error = ENOMEM;
        return nullptr;
    }
    dir->find = FindFirstFileExW(every_name.c_str(), FindExInfoBasic, &dir->found, FindExSearchNameMatch, nullptr,
                                 FIND_FIRST_EX_LARGE_FETCH);
    if (dir->find == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        delete dir;
        // A directory that does not exist (or is a file) holds no match;
        // one that exists but cannot be read is a failure.  An empty root
        // lists nothing at all.
        int number = errno_for_system_error(error);
        if (error != ERROR_FILE_NOT_FOUND && number != ENOENT && number != ENOTDIR) open_error = number;
        return nullptr;
    }
    dir->found_unread = true;
    return dir;
}

bool read_directory_entry(DirHandle* dir, DirEntry& entry)
{
    for (;;) {
        if (!dir->found_unread && !FindNextFileW(dir->find, &dir->found)) return false;
        dir->found_unread = false;
        const wchar_t* name = dir->found.cFileName;
        if (wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) continue;
        dir->name = utf8_text(name);
        entry.name = dir->name.c_str();
        describe(dir->found, entry);
        return true;
    }
}

void close_directory(DirHandle* dir)
{
    FindClose(dir->find);
    delete dir;
}

bool names_regular_file(const std::string& dir_part, const char* name, EntryKind kind)
{
    if (kind != EntryKind::unsure) return kind == EntryKind::regular;
    // A link: what it leads to decides (attributes of the target).
    std::wstring full = system_name((dir_part + name).c_str());
    HANDLE handle = CreateFileW(full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool regular = GetFileInformationByHandle(handle, &info) && GetFileType(handle) == FILE_TYPE_DISK &&
                   !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(handle);
    return regular;
}
