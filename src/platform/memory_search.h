// Finding a run of bytes in a longer one, by the C library's search where it
// has one: it skips through a long text faster than a search byte by byte.
#pragma once

#include <cstddef>

// The first place of needle (needle_len > 0 bytes) in haystack, or null.
const char* search_bytes(const char* haystack, size_t haystack_len, const char* needle, size_t needle_len);
