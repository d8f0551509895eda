// Console output to standard output, with the interrupt checked around it.
#include "control/console.h"

#include <cstdarg>
#include <cstdio>

#include "control/abort.h"

void console_printf(const char* format, ...)
{
    abort_if_interrupted();
    va_list args;
    va_start(args, format);
    vprintf(format, args);  // a failed console write is passed over
    va_end(args);
    abort_if_interrupted();
}
