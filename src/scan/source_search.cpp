// The scanner's byte searches, sixteen bytes at a time over the vectors and
// the loop of platform/byte_search.h.
#include "scan/source_search.h"

#include <array>
#include <cstring>

#include "platform/byte_search.h"
#include "scan/vocabulary.h"

namespace {

bool is_brace(char c)
{
    return c == open_brace || c == close_brace;
}

bool is_c_detector_char(char c)
{
    return c == open_paren || is_brace(c) || c == semicolon || c == hash_sign;
}

// The slash that both comment marks and the "//" comment word hold.
constexpr char comment_slash = comment_open[0];
static_assert(comment_close[1] == comment_slash && comment_word_slash == comment_slash);

constexpr std::array<unsigned char, 256> make_mark_table()
{
    std::array<unsigned char, 256> table{};
    auto at = [&](char c) -> unsigned char& { return table[static_cast<unsigned char>(c)]; };
    at(comment_slash) = line_mark_slash;
    at(open_brace) = at(close_brace) = line_mark_brace | line_mark_detector;
    at(open_paren) = at(semicolon) = at(hash_sign) = line_mark_detector;
    return table;
}

constexpr std::array<unsigned char, 256> mark_table = make_mark_table();

ByteVector brace_hits(ByteVector bytes)
{
    return bytes_equal(bytes, open_brace) | bytes_equal(bytes, close_brace);
}

// The detector's characters other than the braces.
ByteVector other_detector_hits(ByteVector bytes)
{
    return (bytes_equal(bytes, open_paren) | bytes_equal(bytes, semicolon)) | bytes_equal(bytes, hash_sign);
}

ByteVector c_detector_hits(ByteVector bytes)
{
    return brace_hits(bytes) | other_detector_hits(bytes);
}

// The line_mark bits of the bytes whose bits are set in keep, from the
// hits of each class.
unsigned marks_of(ByteVector slashes, ByteVector braces, ByteVector others, unsigned keep)
{
    unsigned marks = 0;
    if (hit_bits(slashes) & keep) marks |= line_mark_slash;
    if (hit_bits(braces) & keep) marks |= line_mark_brace | line_mark_detector;
    if (hit_bits(others) & keep) marks |= line_mark_detector;
    return marks;
}

}  // namespace

const char* find_c_detector_char(const char* start, size_t len)
{
    return find_first_byte(start, len, c_detector_hits, is_c_detector_char);
}

const char* find_brace(const char* start, size_t len)
{
    return find_first_byte(start, len, brace_hits, is_brace);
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

const char* find_line_special_marking(const char* start, size_t len, unsigned& marks)
{
    if (len >= 16) {
        ByteVector slashes = zero_bytes();
        ByteVector braces = zero_bytes();
        ByteVector others = zero_bytes();
        const char* last_load = start + len - 16;
        for (const char* p = start;; p = (last_load - p >= 16) ? p + 16 : last_load) {
            ByteVector bytes = load_bytes(p);
            unsigned special = hit_bits(line_special_hits(bytes));
            if (special) {
                // Of this load only the bytes before the special one belong
                // to the line; the loads before it belong to it whole.
                // (special & -special) keeps the lowest bit set, and one
                // less sets every bit below it:
                //   special              0b0010'0100  (bytes 2 and 5)
                //   special & -special   0b0000'0100
                //   ... - 1              0b0000'0011  (bytes 0 and 1 kept)
                marks |= marks_of(slashes, braces, others, 0xFFFFu) |
                         marks_of(bytes_equal(bytes, comment_slash), brace_hits(bytes), other_detector_hits(bytes),
                                  (special & (0u - special)) - 1);
                return p + first_hit(special);
            }
            slashes = slashes | bytes_equal(bytes, comment_slash);
            braces = braces | brace_hits(bytes);
            others = others | other_detector_hits(bytes);
            if (p == last_load) break;
        }
        marks |= marks_of(slashes, braces, others, 0xFFFFu);
        return nullptr;
    }
    for (const char* p = start; p < start + len; ++p) {
        if (is_line_special(*p)) return p;
        marks |= mark_table[static_cast<unsigned char>(*p)];
    }
    return nullptr;
}
