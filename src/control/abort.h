// The one way a run ends abnormally: Ctrl-C, a stop signal, or a fatal
// error.  The fatal messages, the safe points at which a recorded interrupt
// is acted on, and the abort sequence.
#pragma once

// Installs the run's own steps of the abort sequence (stop its threads,
// print the abort message, close and remove its files); the run driver
// installs them once it has something to clean up.
void set_abort_cleanup(void (*cleanup)());

// Runs the abort sequence: interrupts ignored, the installed cleanup, exit
// status 1.
[[noreturn]] void on_abort(int signal_number);

// A safe point: runs on_abort when an interrupt has been recorded.
void abort_if_interrupted();

// Fatal errors: each prints its message, raises the interrupt signal and
// takes the abort path.  None returns.
[[noreturn]] void fatal_memory();
[[noreturn]] void fatal_open(const char* name, int error);
[[noreturn]] void fatal_write(const char* name, int error);
[[noreturn]] void fatal_read(const char* name, int error);
// The open message for a file that is no regular file (a device, a FIFO).
[[noreturn]] void fatal_not_regular(const char* name);

// Makes an exception that cannot be thrown for want of memory (the C++
// runtime then ends the process) the memory message and the abort path:
// on a worker thread, the message and the interrupt, which the main thread
// acts on, while the worker stops for good.  Any other end by the runtime
// stays as it was.
void report_failed_throws_as_memory_failures();

// A named point of the run, which is also a safe point.  The hook is a seam
// for the fault-injection build of the tests, which raises signals there;
// set once before the run, null in the tool.
extern void (*checkpoint_hook)(const char* where);
void checkpoint(const char* where);
