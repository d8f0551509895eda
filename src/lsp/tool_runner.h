// Runs the tool in a folder after a save, one run at a time, and collects
// what it prints.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"

struct ToolCommand {
    std::string program = "bramblex";  // a name is looked up on PATH
    std::vector<std::string> args;
};

struct ToolOutcome {
    std::string folder;
    std::string output;  // standard output and standard error, as printed
    int exit_status;     // -1 when ended by a signal or not started
    std::string failure; // why it did not start, if it did not
};

// The console output kept from one run; the rest is dropped.
constexpr size_t longest_tool_output = 1024 * 1024;

class ToolRunner {
public:
    ToolRunner() = default;
    ~ToolRunner();
    ToolRunner(const ToolRunner&) = delete;
    ToolRunner& operator=(const ToolRunner&) = delete;

    // Starts a run in folder now, or after the current one; a folder that
    // is already waiting is not queued twice.  Returns the outcome at once
    // when the run could not be started.
    std::optional<ToolOutcome> request(const ToolCommand& command, const std::string& folder);
    // The descriptor to wait on while a run goes on, else -1.
    int output_fd() const { return child_.output_fd; }
    // Reads what the run printed; returns its outcome once it has ended
    // (then the next waiting run, if any, has been started; an outcome of
    // a next run that failed to start is returned by start_waiting).
    std::optional<ToolOutcome> on_output();
    std::optional<ToolOutcome> start_waiting();

private:
    std::optional<ToolOutcome> start(const std::string& folder);

    ToolCommand command_;
    std::deque<std::string> waiting_;
    std::string folder_;
    std::string output_;
    ChildProcess child_;
};
