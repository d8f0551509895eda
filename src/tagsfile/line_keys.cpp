// The keys of a line of the sort's table, its first sixteen bytes folded as
// two numbers, and the compare past the keys.
#include "tagsfile/line_order.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/letter_case.h"

namespace {

constexpr uint64_t each_byte(uint8_t value)
{
    return 0x0101010101010101ull * value;
}

// Folds 'A'..'Z' to 'a'..'z' in all eight bytes of x at once, as
// compare_nocase folds one byte, and leaves every other byte as it is.
// A byte is an upper-case letter when its low seven bits are at least 'A'
// and at most 'Z' and its top bit is clear.  Adding 0x3F (0x80 - 'A') to the
// low seven bits sets a byte's top bit exactly when they are at least 'A',
// adding 0x25 (0x80 - 'Z' - 1) exactly when they are above 'Z'; neither sum
// passes 0xFF, so no carry reaches the next byte.  The letter's 0x20 bit is
// then set from its top bit shifted right by two.  For the bytes
// 'a' 'Z' '@' 0xC1 '[' 'A' '0' NUL:
//
//   x            61 5A 40 C1 5B 41 30 00
//   low7 + 3F    A0 99 7F 80 9A 80 6F 3F    top bit: 1 1 0 1 1 1 0 0
//   low7 + 25    86 7F 65 66 80 66 55 25    top bit: 1 0 0 0 1 0 0 0
//   ~x           top bit:                            1 1 1 0 1 1 1 1
//   upper        00 80 00 00 00 80 00 00    (first, not second, and ~x)
//   x | upper>>2 61 7A 40 C1 5B 61 30 00
uint64_t fold_word(uint64_t x)
{
    uint64_t low7 = x & each_byte(0x7F);
    uint64_t at_least_a = low7 + each_byte(0x80 - 'A');
    uint64_t above_z = low7 + each_byte(0x80 - 'Z' - 1);
    uint64_t upper = at_least_a & ~above_z & ~x & each_byte(0x80);
    return x | (upper >> 2);
}

unsigned char fold_byte(char c)
{
    return fold_case(static_cast<unsigned char>(c));
}

// The count bytes at text (at most eight) folded, as a number whose most
// significant byte is the first; the bytes after count are zero.  Two such
// numbers order as compare_nocase orders the bytes.
uint64_t folded_number(const char* text, size_t count)
{
    uint64_t word = 0;
    if (count >= 8) memcpy(&word, text, 8);
    else memcpy(&word, text, count);
    word = fold_word(word);
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    return word;
}

#if defined(__SSE2__)
// The sixteen bytes at text folded as fold_word folds eight: a byte is an
// upper-case letter when, taken as signed, it is above '@' and below '['
// (the bytes from 0x80 on are negative and never are).
__m128i fold_16(const char* text)
{
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)),
                                  _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
    return _mm_or_si128(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
}

// The first of the count bytes from offset on where the folded lines
// differ, or count when they agree on all of them.  Loads sixteen bytes at
// a time and may read up to sort_text_padding bytes past them.
size_t first_difference(const char* a, const char* b, size_t offset, size_t count)
{
    for (size_t i = offset; i < count; i += 16) {
        __m128i same = _mm_cmpeq_epi8(fold_16(a + i), fold_16(b + i));
        unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(same)) & 0xFFFFu;
        if (differ) return std::min(count, i + static_cast<size_t>(__builtin_ctz(differ)));
    }
    return count;
}
#else
size_t first_difference(const char* a, const char* b, size_t offset, size_t count)
{
    for (size_t i = offset; i < count; i += 8) {
        size_t n = std::min<size_t>(count - i, 8);
        if (folded_number(a + i, n) == folded_number(b + i, n)) continue;
        while (fold_byte(a[i]) == fold_byte(b[i])) ++i;
        return i;
    }
    return count;
}
#endif

}  // namespace

static_assert(sort_text_padding >= 16, "the compares load sixteen bytes at a time");

uint64_t sort_key_at(const SortLine& line, size_t offset)
{
    if (line.key_length <= offset) return 0;
    return folded_number(line.text + offset, std::min<size_t>(line.key_length - offset, 8));
}

void make_sort_keys(SortLine& line)
{
    line.head = sort_key_at(line, 0);
    line.next = sort_key_at(line, sizeof(uint64_t));
}

int compare_after_keys(const SortLine& a, const SortLine& b)
{
    size_t common = std::min(a.key_length, b.key_length);
    size_t at = first_difference(a.text, b.text, 2 * sizeof(uint64_t), common);
    if (at < common) return fold_byte(a.text[at]) < fold_byte(b.text[at]) ? -1 : 1;
    // One line is the start of the other: compare_nocase meets the NUL of
    // the shorter one first.
    return (a.key_length > b.key_length) - (a.key_length < b.key_length);
}

