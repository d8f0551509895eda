// The interrupt signal: Ctrl-C on the terminal (SIGINT), and the signals by
// which this platform stops a run from outside (SIGTERM, SIGHUP).
#pragma once

#include <atomic>
#include <csignal>

// Set by the signal handler; read at the program's safe points, on any
// thread.
extern std::atomic<int> interrupt_signal;
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores without a lock");

// Installs a handler that only records the signal, without restarting
// interrupted reads.  Returns false when the platform refuses.
bool install_interrupt_handler();

// True once install_interrupt_handler has succeeded.
bool interrupt_handler_installed();

// Records the interrupt as the handler does, without a signal: for a
// thread that has the signals blocked, so that the main thread acts on it.
void record_interrupt_here();

// Sets every interrupt signal to ignored.
void ignore_interrupts();

// Raises the interrupt signal in this process.
void raise_interrupt();

// The interrupt signals as a set, for a wait that lets them in only while
// it waits (ppoll, pselect).
sigset_t interrupt_signal_set();

// While one lives, the threads started by this thread have the interrupt
// signals blocked, so that the handler always runs on the thread that
// acts on them and its waits are the ones cut short.
class InterruptsKeptFromNewThreads {
public:
    InterruptsKeptFromNewThreads();
    ~InterruptsKeptFromNewThreads();
    InterruptsKeptFromNewThreads(const InterruptsKeptFromNewThreads&) = delete;
    InterruptsKeptFromNewThreads& operator=(const InterruptsKeptFromNewThreads&) = delete;

private:
    sigset_t saved_mask;
};
