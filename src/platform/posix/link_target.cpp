// Symbolic links followed by hand, so that the caller learns the name of
// the file a link leads to and not only its contents.
#include "platform/link_target.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Resolves a chain of symbolic links one step at a time and gives the last name reached, stopping
// after 40 links so that a loop ends.
constexpr int most_links_followed = 40;

bool read_link(const std::string& name, std::string& text)
{
    std::vector<char> buf(256);
    for (;;) {
        ssize_t n = readlink(name.c_str(), buf.data(), buf.size());
        if (n < 0) return false;
        // readlink cuts a long target without an error, so a filled buffer is doubled and read
        // again.
        if (static_cast<size_t>(n) < buf.size()) {
            text.assign(buf.data(), static_cast<size_t>(n));
            return true;
        }
        buf.resize(buf.size() * 2);
    }
}

}  // namespace

std::string follow_links(const std::string& name)
{
    std::string path = name;
    for (int followed = 0; followed < most_links_followed; ++followed) {
        struct stat info;
        std::string text;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || !read_link(path, text) || text.empty())
            return path;
        size_t slash = path.rfind('/');
        // A relative target counts from the link's own directory: dir/a pointing to b gives dir/b.
        if (text[0] == '/' || slash == std::string::npos) path = text;
        else path = path.substr(0, slash + 1) + text;
    }
    return path;
}

std::string directory_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool regular_file_or_missing(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
    // A missing file passes if its directory can be found; a name without a slash needs no such
    // look.
    return errno == ENOENT && (directory_of(path) == "." || stat(directory_of(path).c_str(), &info) == 0);
}
