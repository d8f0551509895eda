// Waiting for bytes on several descriptors at once: the language server
// waits on its client and on the tool it runs.
#pragma once

// Waits until at least one of count descriptors (at most 8) has bytes to
// read, or its end or an error to report, for at most timeout_ms
// milliseconds (-1: as long as it takes).  Returns a mask with bit i set
// for fds[i] ready, 0 when the time is up or a signal cut the wait short,
// or -1 when the wait itself fails.
int wait_for_input(const int* fds, int count, int timeout_ms);

// A descriptor for fd's input that wait_for_input and input_ready can look
// at without reading it: fd itself wherever they can (always on POSIX).
// On Windows a pipe that cannot be looked into (Wine's over a POSIX pipe)
// is read by a thread of its own, which passes the bytes on, as they come,
// into a pipe that can, and closes it at fd's end; its read end is
// returned.  Called once for a descriptor, before its first wait.
int watchable_input(int fd);
