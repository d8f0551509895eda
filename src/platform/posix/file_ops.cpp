// File-system services by name over POSIX calls.
#include "platform/file_ops.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool file_exists(const char* name)
{
    struct stat info;
    return stat(name, &info) == 0;
}

int64_t regular_file_size(const char* name)
{
    struct stat info;
    if (stat(name, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool remove_file(const char* name)
{
    return unlink(name) == 0;
}

bool rename_file(const char* from, const char* to)
{
    return rename(from, to) == 0;
}

const char* error_text(int error)
{
    return strerror(error);
}

void keep_standard_streams_apart()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        int null_fd = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
}

bool descriptor_file_identity(int fd, FileIdentity& identity)
{
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.inode = static_cast<uint64_t>(info.st_ino);
    return true;
}
