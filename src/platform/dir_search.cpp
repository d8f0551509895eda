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

// Whether the entry of the type (its d_type) names a regular file, or a
// link to one.
bool names_regular_file(const std::string& dir_part, const char* name, unsigned char type)
{
    if (type == DT_REG) return true;
    if (type != DT_LNK && type != DT_UNKNOWN) return false;
    struct stat info;
    std::string full = dir_part + name;
    return stat(full.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the entry is a directory itself; a link to one is not, so that
// the walk never leaves the tree nor runs in a loop.
bool names_subdirectory(const std::string& dir_part, const dirent* entry)
{
    if (entry->d_type == DT_DIR) return true;
    if (entry->d_type != DT_UNKNOWN) return false;
    struct stat info;
    std::string full = dir_part + entry->d_name;
    return lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Names beginning with '.' are hidden on this platform; a name holding a
// TAB, a line end or a Ctrl-Z cannot stand in a record of the tags file
// without breaking it.
bool passed_over(const char* name)
{
    return name[0] == '.' || strpbrk(name, unrecordable_name_chars);
}

// Opens the directory that dir_part names; null when it does not exist or
// cannot be read (open_error is then set).
DIR* open_directory(const std::string& dir_part, int& open_error)
{
    DIR* dir = opendir(dir_part.empty() ? "." : dir_part.c_str());
    // A directory that does not exist holds no match; one that exists but
    // cannot be read is a failure.
    if (!dir && errno != ENOENT && errno != ENOTDIR) open_error = errno;
    return dir;
}

// Reads an open directory whole into its listing.
void read_listing(DIR* dir, const std::string& dir_part, DirListing& listing)
{
    while (const dirent* entry = readdir(dir)) {
        if (passed_over(entry->d_name)) continue;
        if (names_subdirectory(dir_part, entry)) listing.subdirectories.emplace_back(entry->d_name);
        else listing.entries.push_back({entry->d_name, entry->d_type});
    }
    // std::string compares its characters as unsigned bytes: "Z" before "a".
    std::sort(listing.subdirectories.begin(), listing.subdirectories.end());
}

// The listing of the directory dir_part names, read the first time it is
// asked for: through search.dir for the file spec's own directory, which
// stays open, or opened and closed here.
const DirListing& listing_of(DirSearch& search)
{
    auto [place, added] = search.listings->try_emplace(search.dir_part);
    DirListing& listing = place->second;
    if (!added) return listing;
    if (search.listing == nullptr) {
        read_listing(search.dir, search.dir_part, listing);
    } else if (DIR* dir = open_directory(search.dir_part, listing.open_error)) {
        read_listing(dir, search.dir_part, listing);
        closedir(dir);
    }
    return listing;
}

// The next entry of the listing that matches and is a regular file.
bool next_listed_match(DirSearch& search)
{
    const std::vector<DirListing::Entry>& entries = search.listing->entries;
    while (search.next_entry < entries.size()) {
        const DirListing::Entry& entry = entries[search.next_entry++];
        if (!wildcard_match(search.pattern.c_str(), entry.name.c_str())) continue;
        if (!names_regular_file(search.dir_part, entry.name.c_str(), entry.type)) continue;
        search.path = search.dir_part + entry.name;
        search.bare_name = search.path.c_str() + search.dir_part.size();
        return true;
    }
    return false;
}

// Once a directory of the tree is searched through: its subdirectories go
// on the stack of those left, the first on top, so that each is searched,
// with everything below it, before its next sibling.  Then the next
// directory left is taken; false when none is left or it cannot be read.
bool enter_next_directory(DirSearch& search)
{
    const std::vector<std::string>& below = search.listing->subdirectories;
    for (auto name = below.rbegin(); name != below.rend(); ++name)
        search.directories_left.push_back(search.dir_part + *name + '/');
    if (search.directories_left.empty()) return false;
    search.dir_part = std::move(search.directories_left.back());
    search.directories_left.pop_back();
    search.listing = &listing_of(search);
    search.next_entry = 0;
    if (search.listing->open_error) {
        search.open_error = search.listing->open_error;
        search.directories_left.clear();
        return false;
    }
    return true;
}

// The next match of a search over the whole tree.
bool next_match_in_tree(DirSearch& search)
{
    if (!search.listing) return false;
    do {
        if (next_listed_match(search)) return true;
    } while (enter_next_directory(search));
    search.listing = nullptr;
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

bool dir_search_first(DirSearch& search, const char* spec, SearchDepth depth, DirListings* listings)
{
    const char* slash = strrchr(spec, '/');
    size_t dir_len = slash ? static_cast<size_t>(slash - spec) + 1 : 0;
    search.dir_part.assign(spec, dir_len);
    search.pattern.assign(spec + dir_len);
    if (search.dir) closedir(search.dir);
    search.open_error = 0;
    search.depth = depth;
    search.listing = nullptr;
    search.directories_left.clear();
    search.dir = open_directory(search.dir_part, search.open_error);
    if (!search.dir) return false;
    if (depth == SearchDepth::whole_tree) {
        search.listings = listings ? listings : &search.own_listings;
        search.listing = &listing_of(search);
        search.next_entry = 0;
    }
    return dir_search_next(search);
}

bool dir_search_next(DirSearch& search)
{
    if (!search.dir) return false;
    if (search.depth == SearchDepth::whole_tree) return next_match_in_tree(search);
    while (const dirent* entry = readdir(search.dir)) {
        if (passed_over(entry->d_name)) continue;
        if (!wildcard_match(search.pattern.c_str(), entry->d_name)) continue;
        if (!names_regular_file(search.dir_part, entry->d_name, entry->d_type)) continue;
        search.path = search.dir_part + entry->d_name;
        search.bare_name = search.path.c_str() + search.dir_part.size();
        return true;
    }
    // The directory stays open until the search is destroyed, so that the
    // files of a spec are scanned with the same descriptors free whether
    // they were listed ahead or one at a time; over the whole tree it is the
    // file spec's own, and the others are read whole and closed at once.
    return false;
}
