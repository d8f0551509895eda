// The error numbers of the C library for the system's own error codes, so
// that a failure is reported with the same text on every system.
#pragma once

#include <windows.h>

// The errno value for a GetLastError() code (EIO for one without a match).
int errno_for_system_error(DWORD error);

// Sets errno from GetLastError() and returns false, for the failure paths.
bool fail_with_system_error();
