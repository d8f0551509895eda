// Whole files read through the system's descriptors.
#include "platform/whole_file.h"

#include <algorithm>
#include <cerrno>

#include "platform/descriptor_io.h"
#include "platform/file_status.h"

namespace {

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) descriptor_close(fd);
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
        ptrdiff_t n = descriptor_read(fd, text.data() + done, text.size() - done);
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
    Descriptor file{descriptor_open(path.c_str(), DescriptorAccess::read_not_waiting)};
    if (file.fd < 0) return false;
    FileStatus info;
    if (!descriptor_status(file.fd, info) || !info.regular || info.size < 0 || static_cast<uint64_t>(info.size) > limit)
        return false;
    if (!read_to_end(file.fd, text, static_cast<size_t>(info.size), limit)) {
        text.clear();
        return false;
    }
    return true;
}
