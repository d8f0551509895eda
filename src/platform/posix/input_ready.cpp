// Asks poll with no wait.
#include "platform/input_ready.h"

#include <cerrno>
#include <poll.h>

// Tells whether descriptor events are pending, hang-ups and errors included, retrying polls cut by
// signals.
bool input_ready(int fd)
{
    pollfd wait = {fd, POLLIN, 0};
    int count;
    do {
        count = poll(&wait, 1, 0);
    } while (count < 0 && errno == EINTR);
    return count > 0 && wait.revents != 0;
}
