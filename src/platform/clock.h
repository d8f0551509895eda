// Elapsed time since the program started.
#pragma once

#include <cstdint>

// Marks the start of the program; called once, first thing.
void clock_start();

// Hundredths of a second since clock_start.
int64_t clock_hundredths();
