// Runs the tool as a child process in a directory, with its input from a
// pipe, nothing, or a pseudo-terminal, and collects what it prints.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "files.h"

struct ResourceLimit {
    int resource;  // RLIMIT_NOFILE, RLIMIT_FSIZE, ...
    rlim_t value;
};

enum class InputKind {
    pipe,      // input_bytes written to a pipe, then closed
    open_pipe, // a pipe that gets no bytes and stays open until the child ends
    closed,    // file descriptor 0 closed in the child
    pty,       // a pseudo-terminal is the child's stdin and stdout
};

struct ProcessSpec {
    std::string program;
    std::vector<std::string> args;       // after the program's name
    std::string cwd;
    std::vector<std::string> env;        // the whole environment, KEY=VALUE
    InputKind input = InputKind::pipe;
    std::string input_bytes;             // for pipe; for pty typed when prompted
    std::string type_after;              // pty: type input_bytes once output holds this
    std::vector<ResourceLimit> limits;
    bool one_processor = false;          // the child may run on one processor only
    bool ignore_sigxfsz = false;
    // Called with the output so far; may send signals to pid.  Returning
    // true stops further calls.
    std::function<bool(int pid, const std::string& output)> on_output;
    int timeout_ms = 20000;
};

struct ProcessResult {
    std::string output;      // stdout (and on a pty everything the terminal showed)
    int exit_code = -1;      // exit status, or -1 when ended by a signal
    int term_signal = 0;     // the signal that ended it, if any
    bool timed_out = false;
};

ProcessResult run_process(const ProcessSpec& spec);

// In a forked child whose standard streams are already in place: resets
// the signals, keeps only the standard streams, enters spec.cwd, applies
// spec.limits and executes the program.  Never returns.
[[noreturn]] void exec_in_child(const ProcessSpec& spec);

// The environment of this process without BRAMBLEX, for a clean run.
std::vector<std::string> clean_environment();

// Path of the tool under test and of its fault-injection build.
std::string tool_path();
std::string seam_tool_path();

// Preloads the file-operation seams (support/io_seams.cpp) into the tool
// run by spec, with one setting (IO_SEAM_...=value) switched on.
void with_io_seams(ProcessSpec& spec, const std::string& setting);
