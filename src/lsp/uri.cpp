// Conversion between file URIs and paths.
#include "lsp/uri.h"

#include "platform/path_names.h"
#include "tagsfile/tags_reader.h"

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_unreserved(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

std::optional<std::string> path_of_file_uri(std::string_view uri)
{
    constexpr std::string_view scheme = "file://";
    constexpr std::string_view localhost = "localhost";
    if (!starts_with_nocase(uri, scheme)) return std::nullopt;
    uri.remove_prefix(scheme.size());
    if (starts_with_nocase(uri, localhost)) uri.remove_prefix(localhost.size());
    // A query or fragment is no part of a file's path.
    uri = uri.substr(0, uri.find_first_of("?#"));
    if (uri.empty() || uri.front() != '/') return std::nullopt;
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] != '%') {
            path += uri[i];
            continue;
        }
        if (i + 2 >= uri.size()) return std::nullopt;
        int high = hex_value(uri[i + 1]);
        int low = hex_value(uri[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // On Windows "/C:/src" (or "/c%3A/src", or with backslashes) is "C:/src".
    return generic_path(path);
}

std::string file_uri_of_path(std::string_view path)
{
    constexpr char digits[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // A path that begins with a drive ("C:/src") gets the '/' that begins
    // a URI's path, and its colon as it is: "file:///C:/src".
    bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '/' &&
                 ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (drive) {
        uri += '/';
        uri += path.substr(0, 2);
        path.remove_prefix(2);
    }
    for (char c : path) {
        if (is_unreserved(c) || c == '/') {
            uri += c;
        } else {
            unsigned char byte = static_cast<unsigned char>(c);
            uri += '%';
            uri += digits[byte >> 4];
            uri += digits[byte & 0xF];
        }
    }
    return uri;
}
