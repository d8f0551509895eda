// Directory search with DOS-style wildcard matching.
#include "platform/dir_search.h"

#include <algorithm>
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

// Whether the entry is a directory itself; a link to one is not, so that
// the walk never leaves the tree nor runs in a loop.
bool names_subdirectory(const DirSearch& search, const dirent* entry)
{
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN) return false;
    struct stat info;
    std::string full = search.dir_part + entry->d_name;
    return lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Opens the directory that dir_part names; false when it does not exist or
// cannot be read (open_error is then set).
bool open_directory(DirSearch& search)
{
    search.dir = opendir(search.dir_part.empty() ? "." : search.dir_part.c_str());
    if (search.dir) return true;
    // A directory that does not exist holds no match; one that exists but
    // cannot be read is a failure.
    if (errno != ENOENT && errno != ENOTDIR) search.open_error = errno;
    return false;
}

// Reads on in the open directory up to its next match; over the whole tree
// it notes the subdirectories it passes.
bool next_match_here(DirSearch& search)
{
    bool whole_tree = search.depth == SearchDepth::whole_tree;
    while (const dirent* entry = readdir(search.dir)) {
        // Names beginning with '.' are hidden on this platform.
        if (entry->d_name[0] == '.') continue;
        // A name holding a TAB, a line end or a Ctrl-Z cannot stand in a
        // record of the tags file without breaking it.
        if (strpbrk(entry->d_name, unrecordable_name_chars)) continue;
        if (whole_tree && names_subdirectory(search, entry)) {
            search.subdirectories.emplace_back(entry->d_name);
            continue;
        }
        if (!wildcard_match(search.pattern.c_str(), entry->d_name)) continue;
        if (!names_regular_file(search, entry)) continue;
        search.path = search.dir_part + entry->d_name;
        search.bare_name = search.path.c_str() + search.dir_part.size();
        return true;
    }
    return false;
}

// Over the whole tree, once a directory is read through: its
// subdirectories go on the stack of those left, the first on top, so that
// each is searched, with everything below it, before its next sibling.
// Then the next directory left is opened; false when none is left or it
// cannot be read.
bool enter_next_directory(DirSearch& search)
{
    if (search.depth != SearchDepth::whole_tree) return false;
    // std::string compares its characters as unsigned bytes: "Z" before "a".
    std::sort(search.subdirectories.begin(), search.subdirectories.end());
    for (auto name = search.subdirectories.rbegin(); name != search.subdirectories.rend(); ++name)
        search.directories_left.push_back(search.dir_part + *name + '/');
    search.subdirectories.clear();
    while (!search.directories_left.empty()) {
        // One directory open at a time, as a search of one directory holds.
        if (search.dir) closedir(search.dir);
        search.dir = nullptr;
        search.dir_part = std::move(search.directories_left.back());
        search.directories_left.pop_back();
        if (open_directory(search)) return true;
        if (search.open_error) {
            search.directories_left.clear();
            return false;
        }
    }
    return false;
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

bool dir_search_first(DirSearch& search, const char* spec, SearchDepth depth)
{
    const char* slash = strrchr(spec, '/');
    size_t dir_len = slash ? static_cast<size_t>(slash - spec) + 1 : 0;
    search.dir_part.assign(spec, dir_len);
    search.pattern.assign(spec + dir_len);
    if (search.dir) closedir(search.dir);
    search.open_error = 0;
    search.depth = depth;
    search.subdirectories.clear();
    search.directories_left.clear();
    if (!open_directory(search)) return false;
    return dir_search_next(search);
}

bool dir_search_next(DirSearch& search)
{
    if (!search.dir) return false;
    // The last directory stays open until the search is destroyed, so that
    // the files of a spec are scanned with the same descriptors free whether
    // they were listed ahead or one at a time.
    do {
        if (next_match_here(search)) return true;
    } while (enter_next_directory(search));
    return false;
}
