// The reader's search for the bytes that end or interrupt a line, and the
// count of one byte's occurrences.
#include "platform/byte_search.h"

namespace {

#if defined(__SSE2__)
__m128i line_special_vector_hits(__m128i bytes)
{
    return line_special_hits(bytes);
}
#else
ByteVector line_special_vector_hits(ByteVector)
{
    return {};
}
#endif

}  // namespace

const char* find_line_special(const char* start, size_t len)
{
    return find_first_byte(start, len, line_special_vector_hits, is_line_special);
}

size_t count_byte(const char* start, size_t len, char c)
{
    size_t count = 0;
    size_t at = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: each byte that equals c sets one bit of the mask.
    for (; at + 16 <= len; at += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + at));
        count += static_cast<size_t>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(bytes_equal(bytes, c)))));
    }
#endif
    for (; at < len; ++at) count += start[at] == c;
    return count;
}
