// Byte search by memmem.
#include "platform/memory_search.h"

#include <cstring>

// Returns the first match inside haystack, or null when needle does not occur.
const char* search_bytes(const char* haystack, size_t haystack_len, const char* needle, size_t needle_len)
{
    return static_cast<const char*>(memmem(haystack, haystack_len, needle, needle_len));
}
