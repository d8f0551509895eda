// The keys of a line of the sort's table: its first sixteen bytes folded as
// two numbers and a hash of all it holds, and the compare past the keys.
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

// The hash of a line: its bytes after the first sixteen, which head and
// next hold, folded and taken sixteen at a time, as the sum of products of
// their 32-bit halves each with a key of its own added,
// (m0 + k0)(m1 + k1) + (m2 + k2)(m3 + k3), in each of two 64-bit sums; the
// keys are of the sixteen bytes' place in the line, and repeat every 32 of
// them.  The sums, head, next and the length are then mixed so that every
// bit of them reaches every bit of the hash.
struct HashKeys {
    uint32_t words[32][4];
};

// The keys, from the generator splitmix64.
constexpr HashKeys make_hash_keys()
{
    HashKeys keys{};
    uint64_t state = 0x243F6A8885A308D3ull;
    for (auto& chunk : keys.words)
        for (uint32_t& word : chunk) {
            state += 0x9E3779B97F4A7C15ull;
            uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = static_cast<uint32_t>(z ^ (z >> 31));
        }
    return keys;
}

alignas(16) constexpr HashKeys hash_keys = make_hash_keys();

// The finalizer of MurmurHash3: shifts and multiplications that carry
// every input bit into every output bit.
uint64_t mix_bits(uint64_t x)
{
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

// head and next enter multiplied by odd numbers, which maps different
// words to different products, and turned apart.
uint64_t finish_hash(const SortLine& line, uint64_t low, uint64_t high)
{
    uint64_t keys = line.head * 0x9E3779B97F4A7C15ull + std::rotl(line.next * 0xC2B2AE3D27D4EB4Full, 29);
    return mix_bits(low ^ std::rotl(high, 21) ^ keys ^ line.key_length);
}

constexpr size_t hashed_from = 2 * sizeof(uint64_t);

#if defined(__SSE2__)
// Sixteen bytes of 0xFF, then sixteen zeros: loaded from 16 - count on,
// the mask that keeps the first count bytes of sixteen.
alignas(16) constexpr uint8_t keep_bytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The two products of sixteen folded bytes: _mm_mul_epu32 multiplies the
// low halves of the 64-bit lanes, and the shift brings each high half down.
// In 32-bit lanes, the highest first:
//
//   keyed             m3+k3    m2+k2    m1+k1    m0+k0
//   shifted right 32  0        m3+k3    0        m1+k1
//   product           (m2+k2)(m3+k3)    (m0+k0)(m1+k1)     two 64-bit lanes
__m128i add_16(__m128i sums, __m128i folded, size_t chunk)
{
    __m128i key = _mm_load_si128(reinterpret_cast<const __m128i*>(hash_keys.words[chunk % 32]));
    __m128i keyed = _mm_add_epi32(folded, key);
    return _mm_add_epi64(sums, _mm_mul_epu32(keyed, _mm_srli_epi64(keyed, 32)));
}

// The last, partial load keeps only the line's bytes (the rest lies in the
// padding or the next line).
uint64_t hash_line(const SortLine& line)
{
    size_t count = line.key_length;
    __m128i sums = _mm_setzero_si128();
    size_t at = hashed_from;
    size_t chunk = 0;
    for (; at + 16 <= count; at += 16, ++chunk) sums = add_16(sums, fold_16(line.text + at), chunk);
    if (at < count) {
        __m128i keep = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep_bytes + 16 - (count - at)));
        sums = add_16(sums, _mm_and_si128(fold_16(line.text + at), keep), chunk);
    }
    uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(sums));
    uint64_t high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    return finish_hash(line, low, high);
}
#else
// The count bytes at text (at most eight) folded, in the order of memory.
uint64_t folded_word(const char* text, size_t count)
{
    uint64_t word = 0;
    memcpy(&word, text, std::min<size_t>(count, 8));
    return fold_word(word);
}

uint64_t keyed_product(uint64_t word, const uint32_t* key)
{
    return uint64_t{static_cast<uint32_t>(word) + key[0]} * uint32_t(static_cast<uint32_t>(word >> 32) + key[1]);
}

uint64_t hash_line(const SortLine& line)
{
    size_t count = line.key_length;
    uint64_t low = 0, high = 0;
    size_t chunk = 0;
    for (size_t at = hashed_from; at < count; at += 16, ++chunk) {
        size_t rest = count - at;
        const uint32_t* key = hash_keys.words[chunk % 32];
        low += keyed_product(folded_word(line.text + at, rest), key);
        high += keyed_product(rest > 8 ? folded_word(line.text + at + 8, rest - 8) : 0, key + 2);
    }
    return finish_hash(line, low, high);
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
    line.hash = hash_line(line);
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

