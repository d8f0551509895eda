// Byte searches: sixteen bytes at a time where the processor allows, one at
// a time otherwise.  No load ever reaches outside the len bytes given: a run
// of 16 bytes or more ends with one load that overlaps the one before it.
#include "platform/byte_search.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool is_line_special(char c)
{
    return c == '\n' || c == '\r' || c == 0x1A || c == '\0';
}

bool is_c_detector_char(char c)
{
    return c == '(' || c == '{' || c == '}' || c == ';' || c == '#';
}

bool is_brace(char c)
{
    return c == '{' || c == '}';
}

constexpr std::array<unsigned char, 256> make_mark_table()
{
    std::array<unsigned char, 256> table{};
    table['/'] = line_mark_slash;
    table['{'] = table['}'] = line_mark_brace | line_mark_detector;
    table['('] = table[';'] = table['#'] = line_mark_detector;
    return table;
}

constexpr std::array<unsigned char, 256> mark_table = make_mark_table();

#if defined(__SSE2__)
__m128i equals(__m128i bytes, char c)
{
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
}

__m128i line_special_hits(__m128i bytes)
{
    return _mm_or_si128(_mm_or_si128(equals(bytes, '\n'), equals(bytes, '\r')),
                        _mm_or_si128(equals(bytes, 0x1A), equals(bytes, '\0')));
}

__m128i c_detector_hits(__m128i bytes)
{
    __m128i hits = _mm_or_si128(_mm_or_si128(equals(bytes, '('), equals(bytes, '{')),
                                _mm_or_si128(equals(bytes, '}'), equals(bytes, ';')));
    return _mm_or_si128(hits, equals(bytes, '#'));
}

__m128i brace_hits(__m128i bytes)
{
    return _mm_or_si128(equals(bytes, '{'), equals(bytes, '}'));
}
#else
// Without vector loads the classifiers are passed along but never called.
struct NoVector {};
NoVector line_special_hits(NoVector) { return {}; }
NoVector c_detector_hits(NoVector) { return {}; }
NoVector brace_hits(NoVector) { return {}; }
#endif

// The first byte at or after start, among len, for which the vector
// classifier hits (or, one at a time, the byte test holds).
template <typename VectorHits, typename ByteTest>
const char* find_first(const char* start, size_t len, VectorHits vector_hits, ByteTest byte_test)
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

}  // namespace

const char* find_line_special(const char* start, size_t len)
{
    return find_first(start, len, line_special_hits, is_line_special);
}

const char* find_c_detector_char(const char* start, size_t len)
{
    return find_first(start, len, c_detector_hits, is_c_detector_char);
}

const char* find_brace(const char* start, size_t len)
{
    return find_first(start, len, brace_hits, is_brace);
}

const char* find_byte_pair(const char* start, size_t len, char first, char second)
{
    // Searching for the first byte alone is quickest: in source text the
    // first byte of a pair is rare enough.
    const char* end = start + len;
    for (const char* p = start; p < end; ++p) {
        p = static_cast<const char*>(memchr(p, first, static_cast<size_t>(end - p)));
        if (!p) return nullptr;
        if (p + 1 < end && p[1] == second) return p;
    }
    return nullptr;
}

namespace {

#if defined(__SSE2__)
unsigned marks_of(__m128i slashes, __m128i braces, __m128i others, unsigned keep)
{
    unsigned marks = 0;
    if (static_cast<unsigned>(_mm_movemask_epi8(slashes)) & keep) marks |= line_mark_slash;
    if (static_cast<unsigned>(_mm_movemask_epi8(braces)) & keep) marks |= line_mark_brace | line_mark_detector;
    if (static_cast<unsigned>(_mm_movemask_epi8(others)) & keep) marks |= line_mark_detector;
    return marks;
}

__m128i other_detector_hits(__m128i bytes)
{
    return _mm_or_si128(_mm_or_si128(equals(bytes, '('), equals(bytes, ';')), equals(bytes, '#'));
}

#endif

}  // namespace

const char* find_line_special_marking(const char* start, size_t len, unsigned& marks)
{
#if defined(__SSE2__)
    if (len >= 16) {
        __m128i slashes = _mm_setzero_si128();
        __m128i braces = _mm_setzero_si128();
        __m128i others = _mm_setzero_si128();
        const char* last_load = start + len - 16;
        for (const char* p = start;; p = (last_load - p >= 16) ? p + 16 : last_load) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            unsigned special = static_cast<unsigned>(_mm_movemask_epi8(line_special_hits(bytes)));
            if (special) {
                // Of this load only the bytes before the special one belong
                // to the line; the loads before it belong to it whole.
                marks |= marks_of(slashes, braces, others, 0xFFFFu) |
                         marks_of(equals(bytes, '/'), brace_hits(bytes), other_detector_hits(bytes),
                                  (special & (0u - special)) - 1);
                return p + __builtin_ctz(special);
            }
            slashes = _mm_or_si128(slashes, equals(bytes, '/'));
            braces = _mm_or_si128(braces, brace_hits(bytes));
            others = _mm_or_si128(others, other_detector_hits(bytes));
            if (p == last_load) break;
        }
        marks |= marks_of(slashes, braces, others, 0xFFFFu);
        return nullptr;
    }
#endif
    for (const char* p = start; p < start + len; ++p) {
        if (is_line_special(*p)) return p;
        marks |= mark_table[static_cast<unsigned char>(*p)];
    }
    return nullptr;
}
