// Steady clock measured from program start.
#include "platform/clock.h"

// Measures elapsed time on the steady clock, which changes to the system time don't disturb.
ProgramStart clock_start()
{
    return ProgramStart{std::chrono::steady_clock::now()};
}

int64_t clock_hundredths(const ProgramStart& start)
{
    auto elapsed = std::chrono::steady_clock::now() - start.at;
    // Fractions are dropped: 1239 ms gives 123.
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 10;
}
