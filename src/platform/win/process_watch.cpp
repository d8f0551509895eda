// Whether a process exists, on Windows: opened by its id and asked whether
// it has ended.
#include "platform/process_watch.h"

#include <limits>
#include <windows.h>

bool process_exists(int64_t pid)
{
    if (pid <= 0 || pid > std::numeric_limits<DWORD>::max()) return false;
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours to open
    bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}
