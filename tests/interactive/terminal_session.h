// Runs the tool on a pseudo-terminal that the test keeps hold of, so that a
// key can be typed once the tool waits for it, and the terminal can be
// looked at after the tool has gone: its settings, and any input left in it.
#pragma once

#include <string>
#include <termios.h>

#include "process.h"

struct TerminalSession {
    int master = -1;
    int slave = -1;  // the test's own handle on the tool's terminal
    int pid = -1;
    std::string output;  // everything the terminal showed so far
    termios settings_before{};

    TerminalSession() = default;
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
    ~TerminalSession();  // kills a tool still running, closes the terminal
};

struct SessionEnd {
    int exit_code = -1;  // exit status, or -1 when a signal ended the tool
    int term_signal = 0;
    bool timed_out = false;
    termios settings_after{};  // the terminal as the tool left it
    std::string left_over;     // input still waiting, that a shell would read next
};

// Starts spec.program with the terminal as its controlling terminal and as
// standard input, output and error; uses program, args, cwd, env and limits.
// Every signal starts with its default action in the tool.
bool start_session(TerminalSession& session, const ProcessSpec& spec);

// Collects output until it holds text; false when timeout_ms pass first.
bool read_until(TerminalSession& session, const std::string& text, int timeout_ms);

// Waits until the terminal reads single keys without echo (canonical input
// and echo both off), the state in which the tool waits for its key.
bool wait_for_key_mode(TerminalSession& session, int timeout_ms);

// Types bytes on the terminal's keyboard.
void type_keys(TerminalSession& session, const std::string& bytes);

// Waits for the tool to end, collecting its output, then records the
// terminal settings and any input the tool left unread.  The output is
// complete afterwards.
SessionEnd finish_session(TerminalSession& session, int timeout_ms);

// True when the two settings agree in the local modes and control
// characters that a key wait changes.
bool same_line_settings(const termios& a, const termios& b);
