// Bytes looked at together: the one place that knows the processor's vector
// instructions.  Sixteen at a time in SSE2, beside a portable version of the
// same operations for processors and compilers without them: the byte
// searches of the reader and the scanner are built on these.  Thirty-two at
// a time in AVX2, for the plain-line skipper alone, which has no portable
// version: without AVX2 the lines are left to the line rules.
//
// A comparison gives a vector of 0xFF in each byte where it holds and 0 in
// the others; hit_bits gathers those into bit i for byte i:
//   bytes                 'a'  '\n' 'b'  '\n' ...
//   bytes_equal(.., '\n')  00   FF   00   FF  ...
//   hit_bits               0b...1010
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(BRAMBLEX_PORTABLE_VECTORS)
#define BRAMBLEX_SSE2_VECTORS 1
#include <emmintrin.h>
#endif

// The index of the lowest bit set in bits, which must not be 0: the first
// byte of a vector that a comparison hit.
inline int first_hit(unsigned bits)
{
#if defined(__GNUC__)
    return __builtin_ctz(bits);
#else
    return std::countr_zero(bits);
#endif
}

// Every operation one byte at a time, for any processor.
namespace portable_bytes {

struct ByteVector {
    uint8_t byte[16];
};

inline ByteVector load_bytes(const char* p)
{
    ByteVector v;
    memcpy(v.byte, p, 16);
    return v;
}

inline void store_bytes(char* p, ByteVector v)
{
    memcpy(p, v.byte, 16);
}

inline ByteVector zero_bytes()
{
    return ByteVector{};
}

inline ByteVector bytes_equal(ByteVector v, char c)
{
    ByteVector hits;
    for (int i = 0; i < 16; ++i) hits.byte[i] = v.byte[i] == static_cast<uint8_t>(c) ? 0xFF : 0;
    return hits;
}

inline ByteVector operator|(ByteVector a, ByteVector b)
{
    for (int i = 0; i < 16; ++i) a.byte[i] |= b.byte[i];
    return a;
}

// Each byte of a less the byte of b, modulo 256.
inline ByteVector subtract_bytes(ByteVector a, ByteVector b)
{
    for (int i = 0; i < 16; ++i) a.byte[i] = static_cast<uint8_t>(a.byte[i] - b.byte[i]);
    return a;
}

// The sum of the sixteen bytes, each taken as a number 0 to 255.
inline unsigned sum_of_bytes(ByteVector v)
{
    unsigned sum = 0;
    for (uint8_t b : v.byte) sum += b;
    return sum;
}

inline unsigned hit_bits(ByteVector v)
{
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(v.byte[i] >> 7) << i;
    return bits;
}

}  // namespace portable_bytes

#if BRAMBLEX_SSE2_VECTORS
// The same operations in SSE2 instructions, one each.
namespace sse2_bytes {

struct ByteVector {
    __m128i v;
};

inline ByteVector load_bytes(const char* p)
{
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}

inline void store_bytes(char* p, ByteVector v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v.v);
}

inline ByteVector zero_bytes()
{
    return {_mm_setzero_si128()};
}

inline ByteVector bytes_equal(ByteVector v, char c)
{
    return {_mm_cmpeq_epi8(v.v, _mm_set1_epi8(c))};
}

inline ByteVector operator|(ByteVector a, ByteVector b)
{
    return {_mm_or_si128(a.v, b.v)};
}

inline ByteVector subtract_bytes(ByteVector a, ByteVector b)
{
    return {_mm_sub_epi8(a.v, b.v)};
}

// _mm_sad_epu8 against zero sums each half's eight bytes into one number
// in that half's low 16 bits.
inline unsigned sum_of_bytes(ByteVector v)
{
    __m128i sums = _mm_sad_epu8(v.v, _mm_setzero_si128());
    return static_cast<unsigned>(_mm_cvtsi128_si32(sums)) + static_cast<unsigned>(_mm_extract_epi16(sums, 4));
}

inline unsigned hit_bits(ByteVector v)
{
    return static_cast<unsigned>(_mm_movemask_epi8(v.v));
}

}  // namespace sse2_bytes

namespace byte_vectors = sse2_bytes;
#else
namespace byte_vectors = portable_bytes;
#endif

// The operations of this build, vector instructions where there are any.
using byte_vectors::ByteVector;
using byte_vectors::bytes_equal;
using byte_vectors::hit_bits;
using byte_vectors::load_bytes;
using byte_vectors::store_bytes;
using byte_vectors::subtract_bytes;
using byte_vectors::sum_of_bytes;
using byte_vectors::zero_bytes;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BRAMBLEX_AVX2_VECTORS 1
#include <immintrin.h>

// Thirty-two bytes, for code compiled for AVX2 (gnu::target("avx2")) that
// runs only where avx2_supported() holds.  Comparisons give 0xFF or 0 in
// each byte as above, and hit_bits gathers bit i for byte i of 32.
struct ByteVector32 {
    __m256i v;
};

// Sixteen bytes, repeated in both halves of a vector, looked up by the low
// four bits of each byte (lookup_by_low_nibble).
struct ByteTable32 {
    __m256i v;
};

// True when this processor runs AVX2 and the bit instructions (BMI) that
// the code compiled for it uses.
inline bool avx2_supported()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}

[[gnu::target("avx2"), gnu::always_inline]] inline ByteVector32 load_bytes32(const char* p)
{
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
}

// Every byte c.
[[gnu::target("avx2"), gnu::always_inline]] inline ByteVector32 splat32(char c)
{
    return {_mm256_set1_epi8(c)};
}

[[gnu::target("avx2"), gnu::always_inline]] inline ByteVector32 bytes_equal(ByteVector32 bytes, char c)
{
    return {_mm256_cmpeq_epi8(bytes.v, _mm256_set1_epi8(c))};
}

[[gnu::target("avx2"), gnu::always_inline]] inline ByteVector32 bytes_equal(ByteVector32 a, ByteVector32 b)
{
    return {_mm256_cmpeq_epi8(a.v, b.v)};
}

[[gnu::target("avx2"), gnu::always_inline]] inline ByteVector32 operator|(ByteVector32 a, ByteVector32 b)
{
    return {_mm256_or_si256(a.v, b.v)};
}

[[gnu::target("avx2"), gnu::always_inline]] inline ByteVector32 operator&(ByteVector32 a, ByteVector32 b)
{
    return {_mm256_and_si256(a.v, b.v)};
}

// The bits of a that b does not have.
[[gnu::target("avx2"), gnu::always_inline]] inline ByteVector32 without(ByteVector32 a, ByteVector32 b)
{
    return {_mm256_andnot_si256(b.v, a.v)};
}

[[gnu::target("avx2"), gnu::always_inline]] inline uint64_t hit_bits(ByteVector32 hits)
{
    return static_cast<uint32_t>(_mm256_movemask_epi8(hits.v));
}

[[gnu::target("avx2"), gnu::always_inline]] inline ByteTable32 table32(const uint8_t (&entry)[16])
{
    return {_mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entry)))};
}

// Each byte replaced by the table's entry of its low four bits, and by 0
// when its top bit is set.
[[gnu::target("avx2"), gnu::always_inline]] inline ByteVector32 lookup_by_low_nibble(ByteTable32 table,
                                                                                     ByteVector32 bytes)
{
    return {_mm256_shuffle_epi8(table.v, bytes.v)};
}
#endif
