// Waiting on several descriptors by poll(2).
#include "platform/input_wait.h"

#include <cerrno>
#include <poll.h>

// Polls at most eight descriptors and returns one bit for each with an event: the first and third
// give 5. A timeout or signal gives 0.
int wait_for_input(const int* fds, int count, int timeout_ms)
{
    pollfd waits[8];
    if (count < 0 || count > 8) return -1;
    for (int i = 0; i < count; ++i) waits[i] = pollfd{fds[i], POLLIN, 0};
    if (poll(waits, static_cast<nfds_t>(count), timeout_ms) < 0) return errno == EINTR ? 0 : -1;
    int ready = 0;
    for (int i = 0; i < count; ++i)
        if (waits[i].revents != 0) ready |= 1 << i;
    return ready;
}

int watchable_input(int fd)
{
    return fd;
}
