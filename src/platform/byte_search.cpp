// The reader's search for the bytes that end or interrupt a line, the count
// of one byte's occurrences and the copy that leaves CRs out.
#include "platform/byte_search.h"

#include <algorithm>

namespace {

ByteVector after_nul_hits(ByteVector bytes)
{
    return bytes_equal(bytes, '\n') | bytes_equal(bytes, '\r') | bytes_equal(bytes, 0x1A);
}

bool is_line_special_after_nul(char c)
{
    return c == '\n' || c == '\r' || c == 0x1A;
}

}  // namespace

const char* find_line_special(const char* start, size_t len)
{
    return find_first_byte(start, len, line_special_hits, is_line_special);
}

const char* find_line_special_after_nul(const char* start, size_t len)
{
    return find_first_byte(start, len, after_nul_hits, is_line_special_after_nul);
}

size_t count_byte(const char* start, size_t len, char c)
{
    size_t count = 0;
    size_t at = 0;
    // Sixteen counters of one byte each: a byte that equals c compares as
    // 0xFF, which is -1, so subtracting the compare adds one to its
    // counter.  After at most 255 steps no counter can have wrapped, and
    // their sum is the count: counters 3 0 1 ... give 3 + 0 + 1 + ...
    while (len - at >= 16) {
        size_t steps = std::min<size_t>((len - at) / 16, 255);
        ByteVector counters = zero_bytes();
        for (size_t i = 0; i < steps; ++i, at += 16)
            counters = subtract_bytes(counters, bytes_equal(load_bytes(start + at), c));
        count += sum_of_bytes(counters);
    }
    for (; at < len; ++at) count += start[at] == c;
    return count;
}

// Sixteen bytes are loaded and stored at a time: a store takes the bytes up
// to the next CR, and the next load begins after it, so that "ab\r\ncd"
// costs two steps, one storing "ab" (and bytes that the next store
// overwrites), one storing "\ncd".  A store never ends past the load it
// came from, so it stays within the n bytes of to.
size_t copy_without_carriage_returns(const char* from, size_t n, char* to)
{
    size_t in = 0;
    size_t out = 0;
    while (n - in >= 16) {
        ByteVector chunk = load_bytes(from + in);
        store_bytes(to + out, chunk);
        unsigned crs = hit_bits(bytes_equal(chunk, '\r'));
        if (!crs) {
            in += 16;
            out += 16;
            continue;
        }
        unsigned before = static_cast<unsigned>(first_hit(crs));
        in += before + 1;
        out += before;
    }
    for (; in < n; ++in) {
        to[out] = from[in];
        out += from[in] != '\r';
    }
    return out;
}
