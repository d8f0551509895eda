// How many processors this process may run on: those of its affinity mask,
// or those online when the mask cannot be read.
#include "platform/processors.h"

#include <sched.h>
#include <unistd.h>

int available_processors()
{
#ifdef CPU_COUNT
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
#endif
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}
