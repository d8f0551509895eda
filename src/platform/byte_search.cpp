// The reader's search for the bytes that end or interrupt a line, and the
// count of one byte's occurrences.
#include "platform/byte_search.h"

#include <algorithm>

namespace {

#if defined(__SSE2__)
__m128i line_special_vector_hits(__m128i bytes)
{
    return line_special_hits(bytes);
}
__m128i after_nul_vector_hits(__m128i bytes)
{
    return _mm_or_si128(_mm_or_si128(bytes_equal(bytes, '\n'), bytes_equal(bytes, '\r')), bytes_equal(bytes, 0x1A));
}
#else
ByteVector line_special_vector_hits(ByteVector)
{
    return {};
}

ByteVector after_nul_vector_hits(ByteVector)
{
    return {};
}
#endif

bool is_line_special_after_nul(char c)
{
    return c == '\n' || c == '\r' || c == 0x1A;
}

}  // namespace

const char* find_line_special(const char* start, size_t len)
{
    return find_first_byte(start, len, line_special_vector_hits, is_line_special);
}

const char* find_line_special_after_nul(const char* start, size_t len)
{
    return find_first_byte(start, len, after_nul_vector_hits, is_line_special_after_nul);
}

size_t count_byte(const char* start, size_t len, char c)
{
    size_t count = 0;
    size_t at = 0;
#if defined(__SSE2__)
    // Sixteen counters of one byte each: a byte that equals c compares as
    // 0xFF, which is -1, so subtracting the compare adds one to its
    // counter.  After at most 255 steps no counter can have wrapped, and
    // _mm_sad_epu8 against zero sums each half's eight counters into one
    // number: counters 3 0 1 ... in the low half give 3 + 0 + 1 + ...
    while (len - at >= 16) {
        size_t steps = std::min<size_t>((len - at) / 16, 255);
        __m128i counters = _mm_setzero_si128();
        for (size_t i = 0; i < steps; ++i, at += 16) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + at));
            counters = _mm_sub_epi8(counters, bytes_equal(bytes, c));
        }
        __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
    }
#endif
    for (; at < len; ++at) count += start[at] == c;
    return count;
}
