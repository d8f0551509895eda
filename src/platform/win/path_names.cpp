// Path names on Windows: "\" and "/" both separate, a path begins with a
// drive ("C:/"), a network share ("//server/share/") or the current
// drive's root ("/"), and names are compared as the file system compares
// them, without letter case.
#include "platform/path_names.h"

#include <windows.h>

#include "platform/win/wide_names.h"

namespace {

bool is_drive_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool starts_with_drive(std::string_view path)
{
    return path.size() >= 2 && is_drive_letter(path[0]) && path[1] == ':';
}

}  // namespace

std::string generic_path(std::string_view path)
{
    std::string generic(path);
    for (char& c : generic)
        if (c == '\\') c = '/';
    if (generic.size() >= 3 && generic[0] == '/' && starts_with_drive(std::string_view(generic).substr(1)))
        generic.erase(0, 1);
    if (starts_with_drive(generic) && generic[0] >= 'a') generic[0] = static_cast<char>(generic[0] - 'a' + 'A');
    return generic;
}

size_t path_root_length(std::string_view path)
{
    if (starts_with_drive(path)) return path.size() >= 3 && path[2] == '/' ? 3 : 0;
    if (path.substr(0, 2) == "//") {
        // "//server/share/": the server's and the share's names, each ended
        // by a '/' (or by the path).
        size_t server_end = path.find('/', 2);
        if (server_end == std::string_view::npos) return path.size();
        size_t share_end = path.find('/', server_end + 1);
        return share_end == std::string_view::npos ? path.size() : share_end + 1;
    }
    return !path.empty() && path.front() == '/' ? 1 : 0;
}

bool path_names_equal(std::string_view a, std::string_view b)
{
    if (a == b) return true;
    std::wstring wide_a = wide_text(std::string(a).c_str());
    std::wstring wide_b = wide_text(std::string(b).c_str());
    return CompareStringOrdinal(wide_a.data(), static_cast<int>(wide_a.size()), wide_b.data(),
                                static_cast<int>(wide_b.size()), TRUE) == CSTR_EQUAL;
}
