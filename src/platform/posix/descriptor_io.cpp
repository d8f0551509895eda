// Files open by descriptor over the POSIX calls.
#include "platform/descriptor_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Maps each kind of access to open(2) flags and wraps the calls on a descriptor in types that do
// not depend on POSIX. The caller owns what descriptor_open returns and ends it with
// descriptor_close. A failure comes back as a negative number or false, with errno as the system
// call left it.
int open_flags(DescriptorAccess access)
{
    switch (access) {
    case DescriptorAccess::read: return O_RDONLY;
    case DescriptorAccess::read_not_waiting: return O_RDONLY | O_NONBLOCK;
    case DescriptorAccess::read_write_not_waiting: return O_RDWR | O_NONBLOCK;
    case DescriptorAccess::create_read_write_not_waiting: return O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK;
    case DescriptorAccess::create_write: return O_WRONLY | O_CREAT | O_TRUNC;
    // O_EXCL fails on a name that exists, even a dangling link, so nothing already there is
    // truncated.
    case DescriptorAccess::create_new: return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
    }
    return O_RDONLY;
}

}  // namespace

int descriptor_open(const char* name, DescriptorAccess access)
{
    return open(name, open_flags(access) | O_CLOEXEC, 0666);
}

// May give fewer than len bytes, and 0 at the end of a file; EINTR is not retried here.
ptrdiff_t descriptor_read(int fd, void* buf, size_t len)
{
    return read(fd, buf, len);
}

ptrdiff_t descriptor_write(int fd, const void* buf, size_t len)
{
    return write(fd, buf, len);
}

bool descriptor_seek(int fd, int64_t offset)
{
    return lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool descriptor_truncate(int fd, int64_t length)
{
    return ftruncate(fd, static_cast<off_t>(length)) == 0;
}

int64_t descriptor_size(int fd)
{
    struct stat status;
    if (fstat(fd, &status) != 0) return -1;
    return static_cast<int64_t>(status.st_size);
}

bool descriptor_is_regular_file(int fd)
{
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

bool descriptor_close(int fd)
{
    return close(fd) == 0;
}
