// Case-insensitive comparison that folds only 'A'..'Z' and compares bytes
// unsigned: the order of the tags file and the matching of words.
#pragma once

#include <cstddef>

// Negative, zero or positive as a orders before, equal to, or after b.
int compare_nocase(const char* a, const char* b);

// True when the len bytes at text equal the NUL-terminated word under
// compare_nocase.
bool equals_nocase(const char* text, size_t len, const char* word);
