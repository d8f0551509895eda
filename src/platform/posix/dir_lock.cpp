// Directory locks over flock(2), waited for in short steps that an
// interrupt cuts short.
#include "platform/dir_lock.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/interrupt.h"
#include "platform/posix/signal_set.h"

namespace {

// What a run needs open at once beside its standard streams and the lock:
// the tags file, a directory being searched and the source being read.
constexpr rlim_t descriptors_a_run_needs = 3;

// The wait between attempts.  flock itself could wait, but an interrupt
// that came just before it would then go unnoticed until the other run
// ends; ppoll lets the interrupt in only while it waits, so none is missed.
constexpr long retry_interval_ns = 10'000'000;

bool leaves_room_for_the_run(int fd)
{
    rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    return static_cast<rlim_t>(fd) + 1 + descriptors_a_run_needs <= limit.rlim_cur;
}

bool try_flock(DirLock& lock)
{
    if (flock(lock.fd, LOCK_EX | LOCK_NB) == 0) lock.held = true;
    return lock.held;
}

}  // namespace

DirLockResult dir_lock_try(DirLock& lock, const char* directory)
{
    lock.fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.fd < 0) return DirLockResult::unavailable;
    if (!leaves_room_for_the_run(lock.fd)) {
        close(lock.fd);
        lock.fd = -1;
        return DirLockResult::unavailable;
    }
    if (try_flock(lock)) return DirLockResult::held;
    if (errno == EWOULDBLOCK) return DirLockResult::busy;
    close(lock.fd);
    lock.fd = -1;
    return DirLockResult::unavailable;
}

bool dir_lock_wait(DirLock& lock)
{
    sigset_t stops = interrupt_signal_set();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &stops, &previous);
    while (interrupt_signal == 0 && !try_flock(lock)) {
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        timespec pause{0, retry_interval_ns};
        ppoll(nullptr, 0, &pause, &previous);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return lock.held;
}

bool dir_lock_try_again(DirLock& lock)
{
    return lock.fd >= 0 && (lock.held || try_flock(lock));
}
