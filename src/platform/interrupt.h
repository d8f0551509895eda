// The interrupt signal: Ctrl-C on the terminal (SIGINT), and the signals by
// which this platform stops a run from outside (SIGTERM, SIGHUP).
#pragma once

#include <csignal>

// Set by the signal handler; read at the program's safe points.
extern volatile sig_atomic_t interrupt_signal;

// Installs a handler that only records the signal, without restarting
// interrupted reads.  Returns false when the platform refuses.
bool install_interrupt_handler();

// Sets every interrupt signal to ignored.
void ignore_interrupts();

// Raises the interrupt signal in this process.
void raise_interrupt();
