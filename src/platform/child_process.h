// A program started in a folder with no input and no terminal, its standard
// output and error going into one pipe that the starter reads, waited for
// at its end.  The language server runs the tool this way after a save.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChildProcess {
    int output_fd = -1;  // the pipe's read end, -1 when none
    intptr_t id = -1;    // the system's: a process id, or a process handle
};

// Starts program (looked up on PATH when it names no folder) with args in
// folder.  False, with failure saying why, when it cannot be started; a
// folder that cannot be entered or a program that cannot be run may
// instead be told in the output, with exit status 126 or 127.
bool child_start(ChildProcess& child, const std::string& program, const std::vector<std::string>& args,
                 const std::string& folder, std::string& failure);

// Waits for the child to end and returns its exit status, -1 when it was
// ended by a signal.  The pipe is left to the caller.
int child_wait(ChildProcess& child);

// Leaves the child to finish alone: a child that has ended is reaped, one
// that still runs is not waited for and gets no signal.
void child_leave(ChildProcess& child);
