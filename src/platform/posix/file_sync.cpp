// Data written out to the disk: fsync by name, through a descriptor of its
// own, and writing started early on an open file.
#include "platform/file_sync.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int sync_file_to_disk(const char* name)
{
    // Not blocking: a FIFO in the file's place must not hold the run here.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info;
    int error = 0;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && fsync(fd) != 0 && errno != EINVAL) error = errno;
    close(fd);
    return error;
}

void start_writing_to_disk(int fd, int64_t offset, int64_t length)
{
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
    // A refusal (a pipe, a device) is no failure of the write it follows.
    int saved = errno;
    sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
    errno = saved;
#else
    (void)fd;
    (void)offset;
    (void)length;
#endif
}
