// The sixteen-byte vector operations, in both their builds: the processor's
// vector instructions and the portable version that other processors get.
// Each is held against the same answer worked out one byte at a time, over
// random bytes and the bytes where sign and width go wrong (0x00, 0x7F,
// 0x80, 0xFF).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/byte_vector.h"

namespace {

struct PortableBytes {
    using Vector = portable_bytes::ByteVector;
    static Vector load(const char* p) { return portable_bytes::load_bytes(p); }
    static Vector zero() { return portable_bytes::zero_bytes(); }
};

#if BRAMBLEX_SSE2_VECTORS
struct Sse2Bytes {
    using Vector = sse2_bytes::ByteVector;
    static Vector load(const char* p) { return sse2_bytes::load_bytes(p); }
    static Vector zero() { return sse2_bytes::zero_bytes(); }
};
using Builds = ::testing::Types<PortableBytes, Sse2Bytes>;
#else
using Builds = ::testing::Types<PortableBytes>;
#endif

// Sixteen-byte samples: random ones, and runs of the awkward bytes.
std::vector<std::string> samples()
{
    std::vector<std::string> all;
    std::mt19937 random(16);
    for (int i = 0; i < 200; ++i) {
        std::string s(16, '\0');
        // Few distinct bytes, so that comparisons hit often.
        for (char& c : s) c = "\x00\x7f\x80\xff\n\r ab"[random() % 9];
        all.push_back(s);
        for (char& c : s) c = static_cast<char>(random());
        all.push_back(s);
    }
    for (char c : {'\x00', '\x7f', '\x80', '\xff'}) all.push_back(std::string(16, c));
    return all;
}

unsigned plain_hits(const std::string& s, char c)
{
    unsigned bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<unsigned>(s[i] == c) << i;
    return bits;
}

template <typename Build>
class ByteVectors : public ::testing::Test {};
TYPED_TEST_SUITE(ByteVectors, Builds);

TYPED_TEST(ByteVectors, ComparisonsHitTheBytesThatEqual)
{
    for (const std::string& s : samples()) {
        auto v = TypeParam::load(s.data());
        for (char c : {'\x00', '\x7f', '\x80', '\xff', '\n', 'a', 'z'}) {
            ASSERT_EQ(hit_bits(bytes_equal(v, c)), plain_hits(s, c)) << "byte " << (c & 0xFF);
            ASSERT_EQ(hit_bits(bytes_equal(v, c) | bytes_equal(v, '\r')), plain_hits(s, c) | plain_hits(s, '\r'));
        }
    }
    EXPECT_EQ(hit_bits(TypeParam::zero()), 0u);
}

TYPED_TEST(ByteVectors, StoreGivesBackTheBytesLoaded)
{
    for (const std::string& s : samples()) {
        char out[18];
        memset(out, '#', sizeof out);
        store_bytes(out + 1, TypeParam::load(s.data()));
        ASSERT_EQ(std::string(out + 1, 16), s);
        ASSERT_EQ(out[0], '#');
        ASSERT_EQ(out[17], '#') << "a store writes sixteen bytes, no more";
    }
}

// Counting by subtracting comparisons, as the line count does, and the sum
// of bytes up to their largest (sixteen times 0xFF).
TYPED_TEST(ByteVectors, SubtractionWrapsAndSumsCountEveryByte)
{
    for (const std::string& s : samples()) {
        auto v = TypeParam::load(s.data());
        unsigned plain_sum = 0;
        for (char c : s) plain_sum += static_cast<uint8_t>(c);
        ASSERT_EQ(sum_of_bytes(v), plain_sum);
        auto counters = TypeParam::zero();
        for (int step = 0; step < 3; ++step) counters = subtract_bytes(counters, bytes_equal(v, '\x80'));
        ASSERT_EQ(sum_of_bytes(counters), 3u * static_cast<unsigned>(__builtin_popcount(plain_hits(s, '\x80'))));
        // 0 - v, byte by byte, modulo 256.
        auto negated = subtract_bytes(TypeParam::zero(), v);
        char out[16];
        store_bytes(out, negated);
        for (int i = 0; i < 16; ++i) ASSERT_EQ(static_cast<uint8_t>(out[i]), static_cast<uint8_t>(-s[i]));
    }
}

TEST(ByteVectors, FirstHitIsTheLowestBitSet)
{
    const struct {
        unsigned bits;
        int first;
    } cases[] = {{1u, 0}, {0b1010'0000u, 5}, {0x8000u, 15}, {0xFFFFu, 0}, {0x80000000u, 31}};
    for (const auto& c : cases) EXPECT_EQ(first_hit(c.bits), c.first) << c.bits;
}

}  // namespace
