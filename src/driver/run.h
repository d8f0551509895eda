// The run driver: one run of the tool from the banner to the summary.
#pragma once

// Performs one run with the program's arguments and returns exit status 0;
// an abnormal end leaves through the abort path with status 1.
int run_bramblex(int argc, char** argv);

// The test build may make installing the interrupt handler fail, or raise
// the interrupt just before it is installed.
extern bool (*handler_install_hook)();
