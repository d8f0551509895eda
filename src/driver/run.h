// The run driver: one run of the tool from the banner to the summary.
#pragma once

#include "platform/clock.h"

// Performs one run with the program's arguments, scanning ahead on
// scan_workers threads (0: every file on the main thread), and returns exit
// status 0; an abnormal end leaves through the abort path with status 1.
int run_bramblex(int argc, char** argv, int scan_workers, const ProgramStart& started);

// A seam: the test build may make installing the interrupt handler fail,
// or raise the interrupt just before it is installed.  Set once before the
// run; null in the tool.
extern bool (*handler_install_hook)();
