// Directory search with DOS-style wildcard matching, and the walk over a
// tree, over the system's reading of one directory (dir_reading.h).
#include "platform/dir_search.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/dir_reading.h"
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

// Names beginning with '.' are hidden, on every system alike (the hidden
// attribute of Windows is not looked at, so that one tree gives one tags
// file everywhere); a name holding a TAB, a line end or a Ctrl-Z cannot
// stand in a record of the tags file without breaking it.
bool passed_over(const char* name)
{
    return name[0] == '.' || strpbrk(name, unrecordable_name_chars);
}

// Reads an open directory whole into its listing.
void read_listing(DirHandle* dir, DirListing& listing)
{
    DirEntry entry;
    while (read_directory_entry(dir, entry)) {
        if (passed_over(entry.name)) continue;
        if (entry.subdirectory) listing.subdirectories.emplace_back(entry.name);
        else listing.entries.push_back({entry.name, entry.kind});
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
        read_listing(search.dir, listing);
    } else if (DirHandle* dir = open_directory(search.dir_part, listing.open_error)) {
        read_listing(dir, listing);
        close_directory(dir);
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
        if (!names_regular_file(search.dir_part, entry.name.c_str(), entry.kind)) continue;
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
    char separator = subdirectory_separator(search.dir_part);
    for (auto name = below.rbegin(); name != below.rend(); ++name)
        search.directories_left.push_back(search.dir_part + *name + separator);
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
    if (dir) close_directory(dir);
}

bool dir_search_first(DirSearch& search, const char* spec, SearchDepth depth, DirListings* listings)
{
    size_t dir_len = directory_part_length(spec);
    search.dir_part.assign(spec, dir_len);
    search.pattern.assign(spec + dir_len);
    if (search.dir) close_directory(search.dir);
    search.dir = nullptr;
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
    DirEntry entry;
    while (read_directory_entry(search.dir, entry)) {
        if (passed_over(entry.name) || entry.subdirectory) continue;
        if (!wildcard_match(search.pattern.c_str(), entry.name)) continue;
        if (!names_regular_file(search.dir_part, entry.name, entry.kind)) continue;
        search.path = search.dir_part + entry.name;
        search.bare_name = search.path.c_str() + search.dir_part.size();
        return true;
    }
    // The directory stays open until the search is destroyed, so that the
    // files of a spec are scanned with the same descriptors free whether
    // they were listed ahead or one at a time; over the whole tree it is the
    // file spec's own, and the others are read whole and closed at once.
    return false;
}
