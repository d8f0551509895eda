// Whether another process still runs: the server ends when the editor that
// started it is gone, even if that editor never closed the server's input.
#pragma once

#include <cstdint>

// True while a process of that id exists (one of another user counts too).
// An id that names no single process (0, negative, too large) is false.
bool process_exists(int64_t pid);
