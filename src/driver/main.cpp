// Entry point of the tool.
#include "driver/run.h"
#include "platform/clock.h"
#include "platform/process_start.h"
#include "scan/scan_workers.h"

// Reads the clock before the other setup, so that the summary's elapsed time covers it too.
int main(int argc, char** argv)
{
    ProgramStart started = clock_start();
    prepare_process();
    char** arguments = program_arguments(argc, argv);
    return run_bramblex(argc, arguments, default_scan_workers(), started);
}
