// Waiting for bytes on several descriptors at once: the language server
// waits on its client and on the tool it runs.
#pragma once

// Waits until at least one of count descriptors (at most 8) has bytes to
// read, or its end or an error to report.  Returns a mask with bit i set
// for fds[i] ready, or -1 when the wait itself fails.  A wait cut short by
// a signal returns 0.
int wait_for_input(const int* fds, int count);
