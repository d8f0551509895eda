// The system's side of the directory search: where a file spec's directory
// part ends, and a directory read entry by entry.  The search itself, the
// walk over the tree and the matching of names are the same everywhere
// (dir_search.cpp).
#pragma once

#include <cstddef>
#include <string>

#include "platform/dir_search.h"

struct DirEntry {
    const char* name = nullptr;  // UTF-8; valid until the next read
    EntryKind kind = EntryKind::other;
    bool subdirectory = false;   // a directory itself; a link to one is none
};

// The length of a file spec's directory part, its last separator included
// (0 when it has none).
size_t directory_part_length(const char* spec);

// The separator that joins a subdirectory's name to the dir_part before it.
char subdirectory_separator(const std::string& dir_part);

// Opens the directory that dir_part names ("" is the current one); null
// when it does not exist, or cannot be read (open_error is then set).
DirHandle* open_directory(const std::string& dir_part, int& open_error);

// The next entry; false after the last ("." and ".." are never given).
bool read_directory_entry(DirHandle* dir, DirEntry& entry);

void close_directory(DirHandle* dir);

// Whether an entry of that kind names a regular file, or a link to one
// (looked at by name when the kind is unsure).
bool names_regular_file(const std::string& dir_part, const char* name, EntryKind kind);
