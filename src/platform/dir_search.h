// Directory search over a DOS-style wildcard file spec: the regular files of one
// directory whose names match, one at a time, in the directory's own order.
// Names that begin with '.' (hidden) or hold a TAB, CR, LF or Ctrl-Z are
// passed over.
#pragma once

#include <string>

// True when name matches pattern: letter case is ignored, '*' matches any
// run of characters, '?' any one, and a pattern ending in ".*" also matches
// a name without an extension (so "*.*" matches every name).
bool wildcard_match(const char* pattern, const char* name);

// True when a name a directory lists is one of the spec's: not hidden, fit
// for a record and matching pattern.  The same rules on every system.
bool listed_name_matches(const char* pattern, const char* name);

// The system's handle on the directory being listed.
struct DirListing;

struct DirSearch {
    DirListing* listing = nullptr;
    std::string dir_part;   // the file spec up to and including its last separator
    std::string pattern;    // the file spec after its last separator
    std::string path;       // dir_part + bare name of the current match
    const char* bare_name = nullptr;  // the current match without its directory
    int open_error = 0;     // errno when the directory could not be read, else 0

    DirSearch() = default;
    DirSearch(const DirSearch&) = delete;
    DirSearch& operator=(const DirSearch&) = delete;
    ~DirSearch();
};

// Starts a search; returns false when no file matches, or when the
// directory cannot be read (open_error is then set).  On success
// search.path and search.bare_name name the first match.
bool dir_search_first(DirSearch& search, const char* spec);

// Moves to the next match; returns false when there is none.
bool dir_search_next(DirSearch& search);
