// Console output; every write is a point at which an interrupt is acted on.
#pragma once

[[gnu::format(printf, 1, 2)]] void console_printf(const char* format, ...);
