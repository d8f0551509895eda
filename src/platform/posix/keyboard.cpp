// Keystroke reading on a POSIX terminal or a plain input stream.
#include "platform/keyboard.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/interrupt.h"

namespace {

constexpr int rest_of_key_wait_ms = 50;

// Restores the terminal settings when the wait ends, however it ends.
struct TerminalModeGuard {
    termios saved;
    bool active = false;
    ~TerminalModeGuard()
    {
        if (active) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    }
};

// Waits until a key can be read or an interrupt comes.  The stop signals
// are blocked while the interrupt flag is tested, and let through only
// inside the wait, so that one arriving just before the wait is not missed.
bool wait_for_input()
{
    sigset_t stop_signals, previous;
    sigemptyset(&stop_signals);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stop_signals, signal_number);
    sigprocmask(SIG_BLOCK, &stop_signals, &previous);
    bool interrupted = interrupt_signal != 0;
    if (!interrupted) {
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        interrupted = ppoll(&input, 1, nullptr, &previous) < 0 && errno == EINTR;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return !interrupted;
}

int read_one_byte()
{
    if (!wait_for_input()) return key_interrupted;
    unsigned char c;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) return key_interrupted;
    return key_none;
}

// Function and arrow keys send an escape sequence, and a non-ASCII letter
// several bytes; what follows the first byte is read and dropped so that it
// does not reach the shell after the run.
void discard_rest_of_key()
{
    pollfd pending = {STDIN_FILENO, POLLIN, 0};
    while (poll(&pending, 1, rest_of_key_wait_ms) == 1 && (pending.revents & POLLIN)) {
        unsigned char drop[64];
        if (read(STDIN_FILENO, drop, sizeof drop) <= 0) break;
    }
    tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace

int read_key_no_echo()
{
    fflush(stdout);
    TerminalModeGuard guard;
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &guard.saved) != 0)
        return read_one_byte();

    termios raw = guard.saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return read_one_byte();
    guard.active = true;

    int key = read_one_byte();
    if (key >= 0) discard_rest_of_key();
    return key;
}
