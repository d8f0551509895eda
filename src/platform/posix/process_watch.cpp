// Whether a process exists, by a signal 0, which checks without sending.
#include "platform/process_watch.h"

#include <cerrno>
#include <limits>
#include <signal.h>
#include <sys/types.h>

bool process_exists(int64_t pid)
{
    // kill() with 0 or a negative id would name a whole process group.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    if (kill(static_cast<pid_t>(pid), 0) == 0) return true;
    return errno == EPERM;
}
