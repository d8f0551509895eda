// Steady clock measured from program start.
#include "platform/clock.h"

#include <chrono>

namespace {
std::chrono::steady_clock::time_point program_start = std::chrono::steady_clock::now();
}

void clock_start()
{
    program_start = std::chrono::steady_clock::now();
}

int64_t clock_hundredths()
{
    auto elapsed = std::chrono::steady_clock::now() - program_start;
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 10;
}
