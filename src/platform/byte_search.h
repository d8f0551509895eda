// Byte searches over a run of bytes, sixteen bytes at a time where the
// processor allows: the reader's search for a line's end, and the loop that
// every such search is built from.
#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// True for a line feed, a carriage return, a Ctrl-Z or a NUL: the bytes at
// which the reader stops to look.
inline bool is_line_special(char c)
{
    return c == '\n' || c == '\r' || c == 0x1A || c == '\0';
}

// The first byte among len bytes at start that is a line feed, a carriage
// return, a Ctrl-Z or a NUL, or nullptr when there is none.
const char* find_line_special(const char* start, size_t len);

// As find_line_special, but passing over NUL bytes: for the rest of a line
// whose text a NUL has ended already, where only its end matters.
const char* find_line_special_after_nul(const char* start, size_t len);

// How many of the len bytes at start equal c.
size_t count_byte(const char* start, size_t len, char c);

#if defined(__SSE2__)
using ByteVector = __m128i;

// 0xFF in each of the sixteen bytes that equals c, 0 in the others.
inline __m128i bytes_equal(__m128i bytes, char c)
{
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
}

inline __m128i line_special_hits(__m128i bytes)
{
    return _mm_or_si128(_mm_or_si128(bytes_equal(bytes, '\n'), bytes_equal(bytes, '\r')),
                        _mm_or_si128(bytes_equal(bytes, 0x1A), bytes_equal(bytes, '\0')));
}
#else
// Without vector loads the classifiers are passed along but never called.
struct ByteVector {};
#endif

// The first byte at or after start, among len, for which the vector
// classifier hits (or, one byte at a time, byte_test holds); nullptr when
// none does.  No load reaches outside the len bytes: a run of 16 bytes or
// more ends with one load that overlaps the one before it.
template <typename VectorHits, typename ByteTest>
const char* find_first_byte(const char* start, size_t len, VectorHits vector_hits, ByteTest byte_test)
{
#if defined(__SSE2__)
    if (len >= 16) {
        const char* p = start;
        const char* last_load = start + len - 16;
        for (;;) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(vector_hits(bytes)));
            if (mask) return p + __builtin_ctz(mask);
            if (p == last_load) return nullptr;
            p = (last_load - p >= 16) ? p + 16 : last_load;
        }
    }
#else
    (void)vector_hits;
#endif
    for (const char* p = start; p < start + len; ++p)
        if (byte_test(*p)) return p;
    return nullptr;
}
