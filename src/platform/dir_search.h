// Directory search over a DOS-style wildcard file spec: the regular files of one
// directory whose names match, one at a time, in the directory's own order;
// or, over the whole tree, of that directory and then of every directory
// below it, depth first.  Names that begin with '.' (hidden) or hold a TAB,
// CR, LF or Ctrl-Z are passed over, files and directories alike.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

// What a directory's listing tells of an entry before it is looked at by
// its name.
enum class EntryKind : unsigned char {
    regular,  // a regular file
    unsure,   // a symbolic link, or a system that does not say: looked at by name
    other,    // anything else (a device, a FIFO, a link to a directory on Windows)
};

// The system's handle on a directory being read.
struct DirHandle;

// True when name matches pattern: letter case is ignored, '*' matches any
// run of characters, '?' any one, and a pattern ending in ".*" also matches
// a name without an extension (so "*.*" matches every name).
bool wildcard_match(const char* pattern, const char* name);

// Which directories a search looks through.
enum class SearchDepth {
    one_directory,  // the file spec's own
    // The file spec's own, then each directory below it, depth first, the
    // subdirectories of each in byte order of their names; links to
    // directories are not followed.
    whole_tree,
};

// One directory as a search over the whole tree read it: its entries other
// than subdirectories in the directory's own order, and its subdirectories
// in byte order of their names (hidden and unrecordable names left out of
// both).
struct DirListing {
    struct Entry {
        std::string name;
        EntryKind kind;
    };
    std::vector<Entry> entries;
    std::vector<std::string> subdirectories;
    int open_error = 0;  // errno when the directory exists but cannot be read
};

// The directories read by the searches over the whole tree of one run, by
// their path (a DirSearch's dir_part), so that each is read once however
// many file specs walk it.  The tool writes no file into the tree while it
// scans, so a directory read again would list the same.
using DirListings = std::unordered_map<std::string, DirListing>;

struct DirSearch {
    // The file spec's own directory, open while the search lasts.
    DirHandle* dir = nullptr;
    // The directory being searched, up to and including its last separator
    // ('/', and on Windows also '\\' or a drive's ':'): the file spec's
    // directory part, then, over the whole tree, that part with the
    // subdirectories' names behind it.
    std::string dir_part;
    std::string pattern;    // the file spec after its directory part
    std::string path;       // dir_part + bare name of the current match
    const char* bare_name = nullptr;  // the current match without its directory
    // errno when a directory of the search could not be read, else 0; dir_part
    // then names that directory, and the search has ended.
    int open_error = 0;

    // Over the whole tree: where the directories read are kept (own_listings
    // when the search is given none), the one being searched and the next of
    // its entries, and the dir parts still to search, the next one last.
    SearchDepth depth = SearchDepth::one_directory;
    DirListings* listings = nullptr;
    DirListings own_listings;
    const DirListing* listing = nullptr;
    size_t next_entry = 0;
    std::vector<std::string> directories_left;

    DirSearch() = default;
    DirSearch(const DirSearch&) = delete;
    DirSearch& operator=(const DirSearch&) = delete;
    ~DirSearch();
};

// Starts a search; returns false when no file matches, or when a directory
// cannot be read before the first match (open_error is then set).  A
// directory that does not exist holds no match.  On success search.path and
// search.bare_name name the first match.  A search over the whole tree
// keeps what it reads in listings, and takes from it what is there.
bool dir_search_first(DirSearch& search, const char* spec, SearchDepth depth = SearchDepth::one_directory,
                      DirListings* listings = nullptr);

// Moves to the next match; returns false when there is none, or when the
// next directory of the walk cannot be read (open_error is then set).
bool dir_search_next(DirSearch& search);
