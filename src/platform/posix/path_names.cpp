// Path names on POSIX: '/' is the one separator and the root, and names
// are compared byte for byte.
#include "platform/path_names.h"

std::string generic_path(std::string_view path)
{
    return std::string(path);
}

size_t path_root_length(std::string_view path)
{
    return !path.empty() && path.front() == '/' ? 1 : 0;
}

bool path_names_equal(std::string_view a, std::string_view b)
{
    return a == b;
}
