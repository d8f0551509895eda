// Waiting for bytes on several descriptors at once: the language server
// waits on its client and on the tool it runs.
#pragma once

// Waits until at least one of count descriptors (at most 8) has bytes to
// read, or its end or an error to report, for at most timeout_ms
// milliseconds (-1: as long as it takes).  Returns a mask with bit i set
// for fds[i] ready, 0 when the time is up or a signal cut the wait short,
// or -1 when the wait itself fails.
int wait_for_input(const int* fds, int count, int timeout_ms);
