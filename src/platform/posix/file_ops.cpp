// File-system services by name over POSIX calls.
#include "platform/file_ops.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Looks up, creates, removes and replaces files by name, reporting failure as a plain value or an
// errno code. Checks by stat follow symbolic links and those by lstat do not, so a dangling link
// exists for name_exists but not for file_exists. The longest path replaces a file:
// give_name_a_file_of_its_own fills a temporary one, gives it the old mode and owner, and renames
// it over the name.
bool file_exists(const char* name)
{
    struct stat info;
    return stat(name, &info) == 0;
}

bool name_exists(const char* name)
{
    struct stat info;
    return lstat(name, &info) == 0;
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

int remove_leftover(const char* name)
{
    if (unlink(name) == 0 || errno == ENOENT) return 0;
    // Kept now, since the lstat below may overwrite errno.
    int error = errno;
    // unlink refuses directories (EISDIR on Linux, EPERM elsewhere).
    struct stat info;
    if (lstat(name, &info) != 0 || !S_ISDIR(info.st_mode)) return error;
    if (rmdir(name) == 0) return 0;
    return errno == ENOTEMPTY || errno == EEXIST ? EISDIR : errno;
}

int try_creating_file(const char* name)
{
    // With O_EXCL only a file made by this call reaches the unlink; an existing one gives EEXIST
    // and stays.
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
    // O_NONBLOCK keeps a FIFO at this name from blocking the open until a writer comes.
    int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat to;
    if (fstat(fd, &to) == 0 && S_ISREG(to.st_mode)) {
        // The owner first: a change of owner may clear set-id bits of the mode.
        bool same_owner = to.st_uid == from.st_uid && to.st_gid == from.st_gid;
        // When the full change is refused, the group alone is tried, which an ordinary owner may
        // set to a group it belongs to.
        if (!same_owner && fchown(fd, from.st_uid, from.st_gid) != 0 && fchown(fd, to.st_uid, from.st_gid) != 0) {
            // Neither may be set by this process: the run's own stay.
        }
        if (fchmod(fd, from.st_mode & 07777) != 0) {
            // The mode of a new file stays.
        }
    }
    close(fd);
}

uint64_t name_count(const char* name)
{
    struct stat info;
    return stat(name, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_nlink) : 0;
}

namespace {

// Copies every byte of from to to; 0, or the error of a read or a write.
int copy_bytes(int from, int to)
{
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        // A write may take only part: of 65536 bytes read, if 40960 are written, the next write
        // starts at offset 40960 with 24576 left.
        for (ssize_t done = 0; done < n;) {
            ssize_t written = write(to, buffer + done, static_cast<size_t>(n - done));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return written < 0 ? errno : EIO;
            done += written;
        }
    }
}

}  // namespace

int give_name_a_file_of_its_own(const char* name, const char* temp, bool keep_bytes)
{
    int from = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (from < 0) return errno;
    int to = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    int error = to < 0 ? errno : 0;
    if (!error && keep_bytes) error = copy_bytes(from, to);
    close(from);
    // close can report a write error that was held back, so it counts unless an earlier error is
    // already kept.
    if (to >= 0 && close(to) != 0 && !error) error = errno;
    if (!error) give_mode_and_owner_of(name, temp);
    if (!error && rename(temp, name) != 0) error = errno;
    // A temp that could not be created, perhaps because the name was taken, is not this call's to
    // remove.
    if (error && to >= 0) unlink(temp);
    return error;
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
    // A closed standard number would go to the next file opened, which would then receive the
    // output meant for the stream. Going upwards, open mostly returns fd itself, the lowest free
    // number.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1) continue;
        int null_fd = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
}

void report_file_size_limit_as_write_error()
{
    // With the signal ignored, a write past the limit fails with EFBIG instead of ending the
    // process.
    signal(SIGXFSZ, SIG_IGN);
}

// Inode numbers repeat across file systems, so only device and inode together tell files apart.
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
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.inode = static_cast<uint64_t>(info.st_ino);
    return true;
}
