// The interrupt signal: Ctrl-C (and on Windows Ctrl-Break) on the console,
// recorded as SIGINT, and the signals by which the system stops a run from
// outside (SIGTERM, SIGHUP; a console closed on Windows).
#pragma once

#include <atomic>
#include <csignal>
#include <cstdint>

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
    // The thread's signal mask before (a sigset_t where the system has
    // one, unused where interrupts come on a thread of their own).
    alignas(8) unsigned char saved_mask[128];
};
