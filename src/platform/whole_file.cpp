// Whole files by open, fstat and read.
#include "platform/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) close(fd);
    }
};

// Reads until the end of the file or until text holds limit + 1 bytes (one
// more than allowed, which tells a file that grew past the limit).
bool read_to_end(int fd, std::string& text, size_t expected, size_t limit)
{
    size_t done = 0;
    text.resize(std::min(expected, limit) + 1);
    for (;;) {
        if (done == text.size()) {
            if (done > limit) return false;
            text.resize(std::min(limit + 1, done * 2));
        }
        ssize_t n = read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    text.resize(done);
    return done <= limit;
}

}  // namespace

bool read_whole_file(const std::string& path, std::string& text, size_t limit)
{
    text.clear();
    Descriptor file{open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) return false;
    struct stat info;
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<size_t>(info.st_size) > limit) return false;
    if (!read_to_end(file.fd, text, static_cast<size_t>(info.st_size), limit)) {
        text.clear();
        return false;
    }
    return true;
}
