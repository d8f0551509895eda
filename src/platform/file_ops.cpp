// File-system services by name over POSIX calls.
#include "platform/file_ops.h"

#include <cerrno>
#include <csignal>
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

bool name_exists(const char* name)
{
    struct stat info;
    // lstat looks at the link itself, so a dangling link counts here while file_exists reports it
    // missing.
    return lstat(name, &info) == 0;
}

int64_t regular_file_size(const char* name)
{
    struct stat info;
    // An empty file gives 0, so only a negative result means there is no regular file.
    if (stat(name, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool remove_file(const char* name)
{
    return unlink(name) == 0;
}

int remove_leftover(const char* name)
{
    if (unlink(name) == 0 || errno == ENOENT) return 0;
    // Kept now because the lstat below may overwrite errno.
    int error = errno;
    // unlink refuses directories (EISDIR on Linux, EPERM elsewhere).
    struct stat info;
    if (lstat(name, &info) != 0 || !S_ISDIR(info.st_mode)) return error;
    if (rmdir(name) == 0) return 0;
    // POSIX lets rmdir report a directory with entries by either code; both become EISDIR.
    return errno == ENOTEMPTY || errno == EEXIST ? EISDIR : errno;
}

int try_creating_file(const char* name)
{
    // O_EXCL fails with EEXIST on a name already there, so the unlink below is reached only for a
    // file made here.
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return errno;
    close(fd);
    unlink(name);
    return 0;
}

void give_mode_and_owner_of(const char* model, const char* name)
{
    struct stat from;
    if (stat(model, &from) != 0 || !S_ISREG(from.st_mode)) return;
    // O_NONBLOCK keeps a FIFO without a writer from holding the open; the checks and changes then
    // go through one descriptor, hence one file.
    int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat to;
    if (fstat(fd, &to) == 0 && S_ISREG(to.st_mode)) {
        // The owner first: a change of owner may clear set-id bits of the mode.
        bool same_owner = to.st_uid == from.st_uid && to.st_gid == from.st_gid;
        // With a model owned 1000:50 and a file owned 1001:1001, 1000:50 is tried first, then
        // 1001:50.
        if (!same_owner && fchown(fd, from.st_uid, from.st_gid) != 0 && fchown(fd, to.st_uid, from.st_gid) != 0) {
            // Neither may be set by this process: the run's own stay.
        }
        // The mask drops the file type and keeps the set-id and sticky bits: 0100644 becomes 0644.
        if (fchmod(fd, from.st_mode & 07777) != 0) {
            // The mode of a new file stays.
        }
    }
    close(fd);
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
        // open takes the lowest free number and the loop ascends, so null_fd is normally fd itself
        // and must stay open.
        int null_fd = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
}

void report_file_size_limit_as_write_error()
{
    signal(SIGXFSZ, SIG_IGN);
}

bool name_file_identity(const char* name, FileIdentity& identity)
{
    struct stat info;
    if (stat(name, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.inode = static_cast<uint64_t>(info.st_ino);
    return true;
}

bool descriptor_file_identity(int fd, FileIdentity& identity)
{
    struct stat info;
    // Fills the same fields as name_file_identity, so a name and a descriptor on one file compare
    // equal.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.inode = static_cast<uint64_t>(info.st_ino);
    return true;
}
