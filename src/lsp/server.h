// The server's loop: messages from the input, runs of the tool, answers to
// the output.
#pragma once

// Serves until "exit" or the end of input; returns the exit status.
int run_server(int input_fd, int output_fd);
