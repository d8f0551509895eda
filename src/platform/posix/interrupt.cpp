// Interrupt signal handling: the handler records, the program acts later.
#include "platform/interrupt.h"

#include <cstring>
#include <pthread.h>

#include "platform/posix/signal_set.h"

// Holds the first stop signal received, 0 while there is none, for the program to test outside the
// handler. One list of stop signals serves installing the handler, ignoring them and building the
// set that waits and new threads block.
std::atomic<int> interrupt_signal{0};

namespace {

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};
bool handler_installed = false;

void record_interrupt(int signal_number)
{
    int none = 0;
    // Only the change from 0 succeeds: a SIGTERM after a SIGINT leaves SIGINT recorded.
    interrupt_signal.compare_exchange_strong(none, signal_number);
}

}  // namespace

bool install_interrupt_handler()
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = record_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait for a key returns at once
    for (int signal_number : stop_signals)
        if (sigaction(signal_number, &action, nullptr) != 0) return false;
    handler_installed = true;
    return true;
}

bool interrupt_handler_installed()
{
    return handler_installed;
}

void record_interrupt_here()
{
    record_interrupt(SIGINT);
}

void ignore_interrupts()
{
    for (int signal_number : stop_signals) signal(signal_number, SIG_IGN);
}

void raise_interrupt()
{
    raise(SIGINT);
}

sigset_t interrupt_signal_set()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal_number : stop_signals) sigaddset(&stops, signal_number);
    return stops;
}

InterruptsKeptFromNewThreads::InterruptsKeptFromNewThreads()
{
    static_assert(sizeof(sigset_t) <= sizeof saved_mask && alignof(sigset_t) <= 8, "the saved mask fits its place");
    sigset_t stops = interrupt_signal_set();
    // A new thread inherits its creator's mask, so threads started while this object lives have
    // the stop signals blocked.
    pthread_sigmask(SIG_BLOCK, &stops, reinterpret_cast<sigset_t*>(saved_mask));
}

InterruptsKeptFromNewThreads::~InterruptsKeptFromNewThreads()
{
    // Restores the earlier mask instead of unblocking, so a signal blocked before stays blocked.
    pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_mask), nullptr);
}
