// Preloaded into the tool to deliver signals at moments a test cannot reach
// from outside:
//   RAISE_IN_KEY_WAIT=1  SIGINT right after the terminal has been put into
//                        single-key mode, the instant before the key wait
//   SIGNALS_IN_ABORT=1   SIGINT, SIGTERM and SIGHUP as the abort deletes
//                        "tags.$$$" (the abort, which alone sets SIGINT to
//                        be ignored)
//   TEMP_WRITES_COPIED_TO=path  every write to "tags.$$$" is first written
//                        to the FIFO at path, so that the run blocks in the
//                        writes of its sorted file until the test reads
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

int temp_fd = -1;
int copy_fd = -1;

bool interrupts_ignored()
{
    struct sigaction action;
    return sigaction(SIGINT, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...)
{
    using Real = int (*)(const char*, int, ...);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "open"));
    mode_t mode = 0;
    if (flags & O_CREAT) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    int fd = real(path, flags, mode);
    const char* copy_path = getenv("TEMP_WRITES_COPIED_TO");
    if (fd >= 0 && copy_path && strcmp(path, "tags.$$$") == 0 && (flags & O_ACCMODE) != O_RDONLY) {
        temp_fd = fd;
        if (copy_fd < 0) copy_fd = real(copy_path, O_WRONLY | O_CLOEXEC);
    }
    return fd;
}

// The run makes "tags.$$$" once as it begins and closes it: the number may
// then be another file's.
extern "C" int close(int fd)
{
    using Real = int (*)(int);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "close"));
    if (fd == temp_fd) temp_fd = -1;
    return real(fd);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count)
{
    using Real = ssize_t (*)(int, const void*, size_t);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "write"));
    if (fd == temp_fd && copy_fd >= 0) {
        size_t done = 0;
        while (done < count) {
            ssize_t n = real(copy_fd, static_cast<const char*>(bytes) + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    return real(fd, bytes, count);
}

extern "C" int tcsetattr(int fd, int action, const termios* settings)
{
    using Real = int (*)(int, int, const termios*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
    int result = real(fd, action, settings);
    if (result == 0 && getenv("RAISE_IN_KEY_WAIT") && !(settings->c_lflag & ICANON)) raise(SIGINT);
    return result;
}

extern "C" int unlink(const char* path)
{
    using Real = int (*)(const char*);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "unlink"));
    if (getenv("SIGNALS_IN_ABORT") && strcmp(path, "tags.$$$") == 0 && interrupts_ignored()) {
        raise(SIGINT);
        raise(SIGTERM);
        raise(SIGHUP);
    }
    return real(path);
}
