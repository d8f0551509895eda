// Waiting on several descriptors on Windows, which has no wait for "bytes
// to read" on a pipe: each pipe is looked at (PeekNamedPipe) in short
// steps, a console waited for by its handle, and a file is always ready.
#include "platform/input_wait.h"

#include <io.h>
#include <windows.h>

namespace {

// The steps grow from 1 ms to this while nothing comes, so that an idle
// server costs little and a busy one answers at once.
constexpr DWORD longest_step_ms = 10;

// True when the descriptor has bytes, its end or an error to report.
bool ready(int fd)
{
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return true;
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
        DWORD waiting = 0;
        return !PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0;
    }
    case FILE_TYPE_CHAR: {
        DWORD events = 0;
        if (!GetNumberOfConsoleInputEvents(handle, &events)) return true;  // a device such as NUL
        return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    }
    default: return true;
    }
}

}  // namespace

int wait_for_input(const int* fds, int count, int timeout_ms)
{
    if (count < 0 || count > 8) return -1;
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms < 0 ? 0 : timeout_ms);
    for (DWORD step = 1;; step = step < longest_step_ms ? step * 2 : longest_step_ms) {
        int ready_mask = 0;
        for (int i = 0; i < count; ++i)
            if (ready(fds[i])) ready_mask |= 1 << i;
        if (ready_mask) return ready_mask;
        if (timeout_ms >= 0 && GetTickCount64() >= deadline) return 0;
        Sleep(step);
    }
}
