// Keystroke reading on a POSIX terminal or a plain input stream.
#include "platform/keyboard.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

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

int read_one_byte()
{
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
