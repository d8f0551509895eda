// Byte searches: sixteen bytes at a time where the processor allows, one at
// a time otherwise.  No load ever reaches past the len bytes given.
#include "platform/byte_search.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using ByteTable = std::array<bool, 256>;

constexpr ByteTable make_table(std::initializer_list<char> bytes)
{
    ByteTable table{};
    for (char c : bytes) table[static_cast<unsigned char>(c)] = true;
    return table;
}

constexpr ByteTable line_specials = make_table({'\n', '\r', 0x1A, '\0'});
constexpr ByteTable c_detector_chars = make_table({'(', '{', '}', ';', '#'});

const char* find_in_table(const char* p, const char* end, const ByteTable& table)
{
    for (; p < end; ++p)
        if (table[static_cast<unsigned char>(*p)]) return p;
    return nullptr;
}

#if defined(__SSE2__)
const char* first_hit(const char* p, __m128i hits)
{
    int mask = _mm_movemask_epi8(hits);
    return mask ? p + __builtin_ctz(static_cast<unsigned>(mask)) : nullptr;
}

__m128i equals(__m128i bytes, char c)
{
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c));
}
#endif

}  // namespace

const char* find_line_special(const char* start, size_t len)
{
    const char* p = start;
    const char* end = start + len;
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_or_si128(_mm_or_si128(equals(bytes, '\n'), equals(bytes, '\r')),
                                    _mm_or_si128(equals(bytes, 0x1A), equals(bytes, '\0')));
        if (const char* hit = first_hit(p, hits)) return hit;
    }
#endif
    return find_in_table(p, end, line_specials);
}

const char* find_c_detector_char(const char* start, size_t len)
{
    const char* p = start;
    const char* end = start + len;
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hits = _mm_or_si128(_mm_or_si128(equals(bytes, '('), equals(bytes, '{')),
                                    _mm_or_si128(equals(bytes, '}'), equals(bytes, ';')));
        hits = _mm_or_si128(hits, equals(bytes, '#'));
        if (const char* hit = first_hit(p, hits)) return hit;
    }
#endif
    return find_in_table(p, end, c_detector_chars);
}

const char* find_byte_pair(const char* start, size_t len, char first, char second)
{
    if (len < 2) return nullptr;
    const char* p = start;
    const char* last = start + len - 1;  // the last position a pair can start at
#if defined(__SSE2__)
    for (; last - p >= 16; p += 16) {
        __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        if (const char* hit = first_hit(p, _mm_and_si128(equals(here, first), equals(next, second))))
            return hit;
    }
#endif
    for (; p < last; ++p)
        if (p[0] == first && p[1] == second) return p;
    return nullptr;
}
