// How many processors this process may run on, on Windows: those of its
// affinity mask.
#include "platform/processors.h"

#include <bit>
#include <windows.h>

int available_processors()
{
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0)
        return std::popcount(static_cast<unsigned long long>(process_mask));
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}
