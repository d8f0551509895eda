// Waiting on several descriptors on Windows, which has no wait for "bytes
// to read" on a pipe: each pipe is looked at (PeekNamedPipe) in short
// steps, a console waited for by its handle, and a file is always ready.
#include "platform/input_wait.h"

#include <fcntl.h>
#include <io.h>
#include <new>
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

namespace {

// The two ends of a relay: the pipe that cannot be looked into, and the
// write end of the one that can.
struct Relay {
    HANDLE from;
    HANDLE to;
};

DWORD WINAPI pass_bytes_on(void* request)
{
    Relay relay = *static_cast<Relay*>(request);
    delete static_cast<Relay*>(request);
    char chunk[65536];
    DWORD n = 0;
    while (ReadFile(relay.from, chunk, sizeof chunk, &n, nullptr) && n > 0) {
        for (DWORD done = 0, written = 0; done < n; done += written)
            if (!WriteFile(relay.to, chunk + done, n - done, &written, nullptr)) n = 0;
        if (n == 0) break;
    }
    // The reader sees the end of its input.
    CloseHandle(relay.to);
    return 0;
}

bool can_be_looked_into(HANDLE pipe)
{
    DWORD waiting = 0;
    return PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || GetLastError() == ERROR_BROKEN_PIPE;
}

}  // namespace

int watchable_input(int fd)
{
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_PIPE || can_be_looked_into(handle))
        return fd;
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return fd;
    int watched = _open_osfhandle(reinterpret_cast<intptr_t>(read_end), _O_RDONLY | _O_BINARY);
    if (watched < 0) {
        CloseHandle(read_end);
        CloseHandle(write_end);
        return fd;
    }
    auto* relay = new (std::nothrow) Relay{handle, write_end};
    HANDLE thread = relay ? CreateThread(nullptr, 128 * 1024, pass_bytes_on, relay, 0, nullptr) : nullptr;
    if (!thread) {
        // Without a relay the input is read as it is, each wait saying it
        // is ready.
        delete relay;
        _close(watched);
        CloseHandle(write_end);
        return fd;
    }
    CloseHandle(thread);
    return watched;
}
