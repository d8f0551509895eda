// Directory search on Windows: FindFirstFileExW lists every name of the
// directory (its long names only, never the 8.3 short ones) and the tool
// matches them itself, by the same rules as on every system.  A spec's
// directory part ends at its last "\" or "/", or at its drive ("C:*.prg").
// Hidden files are those whose names begin with '.', as elsewhere: the
// system's hidden attribute is not looked at, so that one tree gives one
// tags file on every system.
#include "platform/dir_search.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <windows.h>

#include "platform/win/system_errors.h"
#include "platform/win/wide_names.h"

struct DirListing {
    HANDLE find = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW entry;
    bool entry_unread = false;  // the first entry, fetched with the open
};

namespace {

size_t directory_part_length(const char* spec)
{
    const char* separator = strrchr(spec, '\\');
    const char* slash = strrchr(spec, '/');
    if (!separator || (slash && slash > separator)) separator = slash;
    if (separator) return static_cast<size_t>(separator - spec) + 1;
    bool drive = ((spec[0] >= 'A' && spec[0] <= 'Z') || (spec[0] >= 'a' && spec[0] <= 'z')) && spec[1] == ':';
    return drive ? 2 : 0;
}

void close_listing(DirSearch& search)
{
    if (!search.listing) return;
    FindClose(search.listing->find);
    delete search.listing;
    search.listing = nullptr;
}

// A regular file, or a link to one: no directory, no device.
bool names_file(const WIN32_FIND_DATAW& entry)
{
    return !(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

DirSearch::~DirSearch()
{
    close_listing(*this);
}

bool dir_search_first(DirSearch& search, const char* spec)
{
    size_t dir_len = directory_part_length(spec);
    search.dir_part.assign(spec, dir_len);
    search.pattern.assign(spec + dir_len);
    close_listing(search);
    search.open_error = 0;
    auto* listing = new (std::nothrow) DirListing;
    if (!listing) {
        search.open_error = ENOMEM;
        return false;
    }
    std::wstring every_name = wide_text((search.dir_part + "*").c_str());
    listing->find = FindFirstFileExW(every_name.c_str(), FindExInfoBasic, &listing->entry, FindExSearchNameMatch,
                                     nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (listing->find == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        delete listing;
        // A directory that does not exist (or is a file) holds no match;
        // one that exists but cannot be read is a failure.
        int number = errno_for_system_error(error);
        if (error != ERROR_FILE_NOT_FOUND && number != ENOENT && number != ENOTDIR) search.open_error = number;
        return false;
    }
    listing->entry_unread = true;
    search.listing = listing;
    return dir_search_next(search);
}

bool dir_search_next(DirSearch& search)
{
    DirListing* listing = search.listing;
    if (!listing) return false;
    for (;;) {
        if (!listing->entry_unread && !FindNextFileW(listing->find, &listing->entry)) return false;
        listing->entry_unread = false;
        if (!names_file(listing->entry)) continue;
        std::string name = utf8_text(listing->entry.cFileName);
        if (!listed_name_matches(search.pattern.c_str(), name.c_str())) continue;
        search.path = search.dir_part + name;
        search.bare_name = search.path.c_str() + search.dir_part.size();
        return true;
    }
}
