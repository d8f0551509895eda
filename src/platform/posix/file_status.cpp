// What a file is, by stat(2).
#include "platform/file_status.h"

#include <sys/stat.h>

namespace {

// Fills one FileStatus from stat, whether the file is given by name or by open descriptor; a
// failed call returns false and leaves the caller's status as it was.
void keep(const struct stat& info, FileStatus& status)
{
    status.identity.device = static_cast<uint64_t>(info.st_dev);
    status.identity.inode = static_cast<uint64_t>(info.st_ino);
    status.size = static_cast<int64_t>(info.st_size);
    // Seconds scaled to nanoseconds: 2 s and 5 ns give 2000000005.
    status.modified_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    status.regular = S_ISREG(info.st_mode);
}

}  // namespace

bool file_status(const char* name, FileStatus& status)
{
    struct stat info;
    if (stat(name, &info) != 0) return false;
    keep(info, status);
    return true;
}

bool descriptor_status(int fd, FileStatus& status)
{
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    keep(info, status);
    return true;
}
