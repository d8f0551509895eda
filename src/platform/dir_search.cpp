// Directory search with DOS-style wildcard matching.
#include "platform/dir_search.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/letter_case.h"

namespace {

constexpr const char* unrecordable_name_chars = "\t\n\r\x1a";

bool match_from(const char* pattern, const char* name)
{
    // Iterative glob match with backtracking to the last '*'.
    const char* star = nullptr;
    const char* star_name = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            star_name = name;
        } else if (*pattern == '?' || (*pattern && fold_case(*pattern) == fold_case(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++star_name;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

// Whether the entry names a regular file, or a link to one.
bool names_regular_file(const DirSearch& search, const dirent* entry)
{
    if (entry->d_type == DT_REG) return true;
    if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) return false;
    struct stat info;
    std::string full = search.dir_part + entry->d_name;
    return stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool wildcard_match(const char* pattern, const char* name)
{
    if (match_from(pattern, name)) return true;
    size_t len = strlen(pattern);
    bool any_extension = len >= 2 && strcmp(pattern + len - 2, ".*") == 0;
    if (!any_extension || strchr(name, '.')) return false;
    std::string stem(pattern, len - 2);
    return match_from(stem.c_str(), name);
}

DirSearch::~DirSearch()
{
    if (dir) closedir(dir);
}

bool dir_search_first(DirSearch& search, const char* spec)
{
    const char* slash = strrchr(spec, '/');
    size_t dir_len = slash ? static_cast<size_t>(slash - spec) + 1 : 0;
    search.dir_part.assign(spec, dir_len);
    search.pattern.assign(spec + dir_len);
    if (search.dir) closedir(search.dir);
    search.open_error = 0;
    search.dir = opendir(dir_len ? search.dir_part.c_str() : ".");
    if (!search.dir) {
        // A directory that does not exist holds no match; one that exists
        // but cannot be read is a failure.
        if (errno != ENOENT && errno != ENOTDIR) search.open_error = errno;
        return false;
    }
    return dir_search_next(search);
}

bool dir_search_next(DirSearch& search)
{
    if (!search.dir) return false;
    while (const dirent* entry = readdir(search.dir)) {
        // Names beginning with '.' are hidden on this platform.
        if (entry->d_name[0] == '.') continue;
        // A name holding a TAB, a line end or a Ctrl-Z cannot stand in a
        // record of the tags file without breaking it.
        if (strpbrk(entry->d_name, unrecordable_name_chars)) continue;
        if (!wildcard_match(search.pattern.c_str(), entry->d_name)) continue;
        if (!names_regular_file(search, entry)) continue;
        search.path = search.dir_part + entry->d_name;
        search.bare_name = search.path.c_str() + search.dir_part.size();
        return true;
    }
    // The directory stays open until the search is destroyed, so that the
    // files of a spec are scanned with the same descriptors free whether
    // they were listed ahead or one at a time.
    return false;
}
