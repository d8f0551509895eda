// Where a name leads through symbolic links, and the directory part of a
// path.
#pragma once

#include <string>

// Follows name through symbolic links to the name of the file they lead
// to; a link's text that is not absolute is taken relative to the
// directory of the link ("tags" -> "../store/tags" gives "../store/tags").
// Returns name itself when it is no link.  After 40 links (a loop) the last
// name reached is returned, and opening it fails as the system says.
std::string follow_links(const std::string& name);

// The directory part of a path, "." when it has none: "a/b/tags" gives
// "a/b", "tags" gives ".", "/tags" gives "/".
std::string directory_of(const std::string& path);

// True when path is a regular file or nothing at all (so that a file may
// be created there); false for a directory, a device, a FIFO or a socket,
// and when the path cannot be looked at (a missing directory in it).
bool regular_file_or_missing(const std::string& path);
