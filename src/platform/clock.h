// Elapsed time since the program started.
#pragma once

#include <chrono>
#include <cstdint>

// The moment the program started, taken first thing in main and passed to
// the run that reports its elapsed time.
struct ProgramStart {
    std::chrono::steady_clock::time_point at;
};

ProgramStart clock_start();

// Hundredths of a second since start.
int64_t clock_hundredths(const ProgramStart& start);
