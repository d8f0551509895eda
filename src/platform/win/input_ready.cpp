// Whether input waits, on Windows: a pipe is asked how many bytes it
// holds, a console whether it has events, and a file always has some.
#include "platform/input_ready.h"

#include <io.h>
#include <windows.h>

bool input_ready(int fd)
{
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) return false;
    switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
        DWORD waiting = 0;
        // A pipe that cannot be asked (Wine's over a POSIX pipe) is said to
        // hold nothing: the caller reads it when its wait says so.
        return PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0;
    }
    case FILE_TYPE_CHAR: return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    default: return true;
    }
}
