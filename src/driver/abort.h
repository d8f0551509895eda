// The one way a run ends abnormally: Ctrl-C, a stop signal, or a fatal error.
#pragma once

#include <atomic>

constexpr const char* tags_file_name = "tags";

// Runs the abort sequence: interrupts ignored, the abort message, every
// open file closed, "tags" and "tags.$$$" deleted, exit status 1.
[[noreturn]] void on_abort(int signal_number);

// A safe point: runs on_abort when an interrupt has been recorded.
void abort_if_interrupted();

// Fatal errors: each prints its message, raises the interrupt signal and
// takes the abort path.  None returns.
[[noreturn]] void fatal_memory();
[[noreturn]] void fatal_open(const char* name, int error);
[[noreturn]] void fatal_write(const char* name, int error);
[[noreturn]] void fatal_read(const char* name, int error);

// On the threads that scan files ahead of the main thread, no abort ends
// the run: an interrupt, a cancelled scan or a fatal error throws
// FileHandedBack instead, and the main thread scans the file itself in its
// turn, meeting the same failure there, if any.
extern constinit thread_local bool on_scan_worker;
extern std::atomic<bool> scan_ahead_cancelled;
struct FileHandedBack {
    // Only this file is one a worker may not scan (the tags file, one the
    // console output goes to, one of too many records): after the main
    // thread has scanned it, the workers may go on with the next files.
    bool only_this_file = false;
};

// A named point of the run, which is also a safe point.  The hook is null in
// the tool; the fault-injection build of the tests raises signals there.
extern void (*checkpoint_hook)(const char* where);
void checkpoint(const char* where);
