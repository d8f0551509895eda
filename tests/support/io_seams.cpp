// Preloaded into the tool to make file operations fail as a failing disk or
// a read-only directory would, which a test running as root cannot arrange
// with permissions:
//   IO_SEAM_DISK_FULL=name[,name]  every write to a descriptor opened under
//                                  one of these names fails with ENOSPC
//   IO_SEAM_READ_ONLY=EACCES|EROFS the current directory takes no new name
//                                  and loses none: creating a file, removing,
//                                  renaming, making or removing a directory
//                                  fail with that error; with EROFS (a
//                                  read-only file system) every open for
//                                  writing fails too
//   IO_SEAM_FIFO_AT_OPEN=name      the first open of name finds a FIFO: the
//                                  file is replaced by one just before
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex seam_lock;
std::set<int> full_descriptors;
bool fifo_made = false;

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool listed_in(const char* variable, const char* path)
{
    const char* names = getenv(variable);
    if (!names || !path) return false;
    std::string list = std::string(",") + names + ",";
    return list.find(std::string(",") + path + ",") != std::string::npos;
}

// The error of the read-only seam, or 0 when it is off.
int read_only_error()
{
    const char* setting = getenv("IO_SEAM_READ_ONLY");
    if (!setting) return 0;
    return strcmp(setting, "EROFS") == 0 ? EROFS : EACCES;
}

// Names in the current directory only: the tool's own files.
bool in_current_directory(const char* path)
{
    return path && strchr(path, '/') == nullptr;
}

bool refused_by_read_only(const char* path, int flags)
{
    int error = read_only_error();
    if (!error || !in_current_directory(path)) return false;
    bool writes = (flags & O_ACCMODE) != O_RDONLY;
    struct stat info;
    bool creates = (flags & O_CREAT) && ((flags & O_EXCL) || lstat(path, &info) != 0);
    if (!creates && !(error == EROFS && writes)) return false;
    errno = error;
    return true;
}

// Removing a name that is missing: a directory without write permission
// still says so (ENOENT); a read-only file system refuses before it looks.
bool refused_change(const char* path, bool removes)
{
    int error = read_only_error();
    if (!error || !in_current_directory(path)) return false;
    struct stat info;
    if (removes && error == EACCES && lstat(path, &info) != 0) return false;
    errno = error;
    return true;
}

void make_fifo_before_open(const char* path)
{
    const char* name = getenv("IO_SEAM_FIFO_AT_OPEN");
    if (!name || !path || strcmp(name, path) != 0) return;
    std::lock_guard<std::mutex> hold(seam_lock);
    if (fifo_made) return;
    fifo_made = true;
    real<int (*)(const char*)>("unlink")(path);
    mkfifo(path, 0644);
}

int open_with_seams(const char* path, int flags, mode_t mode)
{
    make_fifo_before_open(path);
    if (refused_by_read_only(path, flags)) return -1;
    int fd = real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
    if (fd >= 0) {
        std::lock_guard<std::mutex> hold(seam_lock);
        if (listed_in("IO_SEAM_DISK_FULL", path)) full_descriptors.insert(fd);
        else full_descriptors.erase(fd);
    }
    return fd;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    return open_with_seams(path, flags, mode);
}

// The same function under its large-file name.
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));

extern "C" int close(int fd)
{
    {
        std::lock_guard<std::mutex> hold(seam_lock);
        full_descriptors.erase(fd);
    }
    return real<int (*)(int)>("close")(fd);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count)
{
    {
        std::lock_guard<std::mutex> hold(seam_lock);
        if (full_descriptors.count(fd)) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, bytes, count);
}

extern "C" int unlink(const char* path)
{
    if (refused_change(path, true)) return -1;
    return real<int (*)(const char*)>("unlink")(path);
}

extern "C" int rmdir(const char* path)
{
    if (refused_change(path, true)) return -1;
    return real<int (*)(const char*)>("rmdir")(path);
}

extern "C" int mkdir(const char* path, mode_t mode)
{
    if (refused_change(path, false)) return -1;
    return real<int (*)(const char*, mode_t)>("mkdir")(path, mode);
}

extern "C" int rename(const char* from, const char* to)
{
    if (refused_change(from, false) || refused_change(to, false)) return -1;
    return real<int (*)(const char*, const char*)>("rename")(from, to);
}
