// Byte search on Windows, whose C library has no memmem: the standard
// library's Boyer-Moore-Horspool search skips through a long text as memmem
// does.
#include "platform/memory_search.h"

#include <algorithm>
#include <functional>

const char* search_bytes(const char* haystack, size_t haystack_len, const char* needle, size_t needle_len)
{
    const char* end = haystack + haystack_len;
    const char* found = std::search(haystack, end, std::boyer_moore_horspool_searcher(needle, needle + needle_len));
    return found == end ? nullptr : found;
}
