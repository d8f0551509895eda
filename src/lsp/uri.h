// File URIs of the protocol, to and from paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The absolute path of a "file:" URI ("file:///p" or "file://localhost/p"),
// with %-escapes decoded, in the server's form of paths ("file:///c%3A/src"
// gives "C:/src" on Windows); nothing for another scheme, another host, a
// bad escape, an escaped NUL or a path that is not absolute.
std::optional<std::string> path_of_file_uri(std::string_view uri);

// The "file:" URI of an absolute path: every byte but the unreserved ones
// and '/' is %-escaped, so the URI is ASCII whatever the path holds; a
// drive ("C:/src") keeps its colon: "file:///C:/src".
std::string file_uri_of_path(std::string_view path);
