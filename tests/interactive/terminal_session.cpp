// Pseudo-terminal sessions for the tests of keystroke input.
#include "terminal_session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative timeout as no limit at all. Fractions are cut off,
// so with 0.9 ms to go this returns 0 and the callers treat the deadline as reached.
int ms_left(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

[[noreturn]] void exec_on_terminal(const ProcessSpec& spec, int master, int slave)
{
    close(master);
    // A process can take a controlling terminal only as the leader of a session that has none, so
    // setsid comes before TIOCSCTTY.
    setsid();
    if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(124);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    dup2(slave, STDERR_FILENO);
    exec_in_child(spec);
}

// Reads what the terminal shows, waiting at most wait_ms for the first byte.
// Returns false at the end of the terminal's output.
bool read_some(TerminalSession& session, int wait_ms)
{
    pollfd p{session.master, POLLIN, 0};
    int ready = poll(&p, 1, wait_ms);
    // A timeout, and a failed poll too, counts as nothing to read yet; the callers' deadlines end
    // their loops.
    if (ready <= 0) return true;
    char buf[65536];
    ssize_t n = read(session.master, buf, sizeof buf);
    if (n < 0 && errno == EINTR) return true;
    // On Linux a master whose slave handles are all closed fails with EIO instead of returning 0,
    // so both mean the end.
    if (n <= 0) return false;
    session.output.append(buf, static_cast<size_t>(n));
    return true;
}

// Input still queued on the terminal: a marker line is typed and read back
// on the tool's side; whatever comes before it was left by the tool.
std::string input_left_over(TerminalSession& session)
{
    termios quiet;
    tcgetattr(session.slave, &quiet);
    // Line mode hands the marker over as a whole line, and with echo off it does not show up in
    // session.output.
    quiet.c_lflag |= ICANON;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(session.slave, TCSANOW, &quiet);
    const std::string marker = "#marker#\n";
    if (write(session.master, marker.data(), marker.size()) != static_cast<ssize_t>(marker.size()))
        return "(marker not typed)";
    std::string seen;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    // Leftover bytes can arrive in the same read as the marker, so only the tail is compared: a
    // stray y gives "y#marker#\n", and "y" is returned.
    while (seen.size() < marker.size() ||
           seen.compare(seen.size() - marker.size(), marker.size(), marker) != 0) {
        pollfd p{session.slave, POLLIN, 0};
        if (poll(&p, 1, ms_left(deadline)) <= 0) return seen + "(marker not read back)";
        char buf[256];
        ssize_t n = read(session.slave, buf, sizeof buf);
        if (n <= 0) return seen + "(marker not read back)";
        seen.append(buf, static_cast<size_t>(n));
    }
    return seen.substr(0, seen.size() - marker.size());
}

}  // namespace

TerminalSession::~TerminalSession()
{
    // finish_session sets pid to -1 once it has reaped the tool, so a number the system may since
    // have given to another process is not killed here.
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
}

bool start_session(TerminalSession& session, const ProcessSpec& spec)
{
    winsize size{};
    size.ws_row = 24;
    size.ws_col = 200;
    if (openpty(&session.master, &session.slave, nullptr, nullptr, &size) != 0) return false;
    // Taken before the fork, while the tool cannot have changed anything yet.
    tcgetattr(session.slave, &session.settings_before);
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) exec_on_terminal(spec, session.master, session.slave);
    session.pid = pid;
    return true;
}

bool read_until(TerminalSession& session, const std::string& text, int timeout_ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // The test's own slave handle keeps the terminal open, so a tool that exits early without
    // printing the text is noticed only when the time runs out.
    while (session.output.find(text) == std::string::npos) {
        int left = ms_left(deadline);
        if (left == 0 || !read_some(session, std::min(left, 20))) return false;
    }
    return true;
}

bool wait_for_key_mode(TerminalSession& session, int timeout_ms)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        termios now;
        if (tcgetattr(session.slave, &now) == 0 && (now.c_lflag & (ICANON | ECHO)) == 0) return true;
        if (ms_left(deadline) == 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void type_keys(TerminalSession& session, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(session.master, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

SessionEnd finish_session(TerminalSession& session, int timeout_ms)
{
    SessionEnd end;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    for (;;) {
        pid_t done = waitpid(session.pid, &status, WNOHANG);
        if (done == session.pid) break;
        if (ms_left(deadline) == 0) {
            end.timed_out = true;
            kill(session.pid, SIGKILL);
            waitpid(session.pid, &status, 0);
            break;
        }
        // Reading on while waiting keeps the terminal's buffer from filling, which would block the
        // tool in a write and keep it from ending.
        read_some(session, 10);
    }
    session.pid = -1;
    if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) end.term_signal = WTERMSIG(status);

    // Must come before input_left_over, which switches the terminal to line mode without echo.
    tcgetattr(session.slave, &end.settings_after);
    end.left_over = input_left_over(session);
    // With the tool's side closed, the terminal's output ends once read.
    close(session.slave);
    session.slave = -1;
    auto drain_deadline = Clock::now() + std::chrono::seconds(2);
    // read_some also returns true when nothing came, so if a process left behind by the tool still
    // holds the terminal, the two-second limit ends the loop.
    while (read_some(session, 100) && ms_left(drain_deadline) > 0) {
    }
    return end;
}

bool same_line_settings(const termios& a, const termios& b)
{
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}
