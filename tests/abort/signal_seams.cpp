// Preloaded into the tool to deliver signals at moments a test cannot reach
// from outside:
//   RAISE_IN_KEY_WAIT=1  SIGINT right after the terminal has been put into
//                        single-key mode, the instant before the key wait
//   SIGNALS_IN_ABORT=1   SIGINT, SIGTERM and SIGHUP as the abort deletes
//                        "tags.$$$", which only the abort does
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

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
    if (getenv("SIGNALS_IN_ABORT") && strcmp(path, "tags.$$$") == 0) {
        raise(SIGINT);
        raise(SIGTERM);
        raise(SIGHUP);
    }
    return real(path);
}
