// The event an interrupt sets on Windows, so that the waits of the Windows
// services (for a key, for another run) end as soon as one comes: console
// events arrive on a thread of their own and cut no wait short by
// themselves.
#pragma once

#include <windows.h>

// A manual-reset event, set once an interrupt is recorded.
HANDLE interrupt_event();
