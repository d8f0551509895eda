// One keystroke from standard input, without echo and without waiting for
// a line end.
#pragma once

constexpr int key_none = -1;         // end of input, or no input at all
constexpr int key_interrupted = -2;  // the wait was broken by a signal

// Flushes standard output, then waits for one key.  On a terminal the
// terminal is put into non-canonical mode without echo for the wait (signal
// keys stay active) and restored on every path; the rest of a key that
// sends several bytes is read and discarded.  Returns the key's first byte
// (0..255), key_none or key_interrupted.
int read_key_no_echo();
