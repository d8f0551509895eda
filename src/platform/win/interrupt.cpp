// Interrupts on Windows: the console's Ctrl-C and Ctrl-Break, recorded as
// SIGINT, and its close, log-off and shut-down events, recorded as SIGTERM.
// The system calls the handler on a thread of its own; the program acts at
// its safe points, as on POSIX.
#include "platform/interrupt.h"

#include <windows.h>

#include "platform/win/interrupt_event.h"

std::atomic<int> interrupt_signal{0};

namespace {

// Set once the abort path has begun: later console events are swallowed.
std::atomic<bool> interrupts_ignored{false};
bool handler_installed = false;

// After a close, log-off or shut-down event the system ends the process as
// soon as the handler returns; the handler waits this long for the abort
// path, which ends the process itself once its cleanup is done.
constexpr DWORD time_for_the_abort_path_ms = 4000;

void record_interrupt(int signal_number)
{
    int none = 0;
    interrupt_signal.compare_exchange_strong(none, signal_number);
    SetEvent(interrupt_event());
}

BOOL WINAPI on_console_event(DWORD event)
{
    if (interrupts_ignored) return TRUE;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        record_interrupt(SIGINT);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        record_interrupt(SIGTERM);
        Sleep(time_for_the_abort_path_ms);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

HANDLE interrupt_event()
{
    static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

bool install_interrupt_handler()
{
    handler_installed = interrupt_event() != nullptr && SetConsoleCtrlHandler(on_console_event, TRUE);
    return handler_installed;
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
    interrupts_ignored = true;
}

void raise_interrupt()
{
    if (!interrupts_ignored) record_interrupt(SIGINT);
}

// Console events come on a thread of their own, whatever the threads the
// program starts: nothing to keep from them.
InterruptsKeptFromNewThreads::InterruptsKeptFromNewThreads() : saved_mask{} {}

InterruptsKeptFromNewThreads::~InterruptsKeptFromNewThreads() = default;
