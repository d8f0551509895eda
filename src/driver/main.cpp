// Entry point of the tool.
#include <csignal>

#include "driver/run.h"
#include "platform/clock.h"
#include "scan/scan_workers.h"

int main(int argc, char** argv)
{
    ProgramStart started = clock_start();
    // A console that goes away must not stop a run halfway.
    signal(SIGPIPE, SIG_IGN);
    return run_bramblex(argc, argv, default_scan_workers(), started);
}
