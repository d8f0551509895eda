// The tags file's order over a line's bytes folded eight at a time, and its
// sort: a radix sort by the first eight, then of each run of lines that
// share them by the next eight, and so on; few lines, and all of them when
// there is no spare room, are sorted by compares.
#include "tagsfile/line_order.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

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

// The top bit of every zero byte of x, and maybe of bytes after the first
// zero byte, the first byte of the text being the lowest: (b - 1) & ~b has
// its top bit set for a zero byte b and for no other, as long as no borrow
// comes in from the byte below, which only a zero byte below lends.  So the
// lowest bit is that of the first zero byte, and the result is zero exactly
// when x has none.  One below that bit, shifted down by seven, is the mask
// of the bytes before it.  For 'a' 'b' NUL 'c':
//
//   x                        .. 63 00 62 61   (lowest byte first on the right)
//   (x - 01..) & ~x & 80..   .. 00 80 00 00   the first zero byte is byte 2
//   lowest bit >> 7, - 1     .. 00 00 FF FF   the mask of 'a' 'b'
uint64_t zero_bytes(uint64_t x)
{
    return (x - each_byte(1)) & ~x & each_byte(0x80);
}

// Clears the bytes of x from its first zero byte on.
uint64_t clear_from_first_zero(uint64_t x)
{
    uint64_t zeros = zero_bytes(x);
    if (zeros == 0) return x;
    return x & (((zeros & (~zeros + 1)) >> 7) - 1);
}

// The eight bytes at text, the first as the lowest.
uint64_t load_first_lowest(const char* text)
{
    uint64_t word;
    memcpy(&word, text, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The line's eight bytes from offset on, the first as the lowest, with
// zero bytes from the line's end on.  Reads eight bytes, some past the
// line's end (the padding after the last line).
uint64_t bytes_at(const SortLine& line, size_t offset)
{
    if (offset >= line.length) return 0;
    uint64_t word = load_first_lowest(line.text + offset);
    size_t left = line.length - offset;
    if (left < sizeof word) word &= (uint64_t{1} << (8 * left)) - 1;
    return word;
}

// What compare_nocase sees of eight bytes of a line, as a number that
// orders as it orders them: folded, the first byte the most significant,
// and zero from the line's end or its first NUL on.  Its lowest byte is
// zero exactly when what compare_nocase sees ends within them.
uint64_t key_of(uint64_t bytes)
{
    return __builtin_bswap64(fold_word(clear_from_first_zero(bytes)));
}

uint64_t key_at(const SortLine& line, size_t offset)
{
    return key_of(bytes_at(line, offset));
}

bool ends_within(uint64_t key)
{
    return (key & 0xFF) == 0;
}

// The order of lines that compare_nocase finds equal: their bytes without
// the line feed, a line before every longer one it begins.
int compare_bytes(const SortLine& a, const SortLine& b)
{
    size_t length_a = a.length - 1;
    size_t length_b = b.length - 1;
    int order = memcmp(a.text, b.text, std::min(length_a, length_b));
    if (order != 0) return order;
    return (length_a > length_b) - (length_a < length_b);
}

// compare_lines of lines that agree on what compare_nocase sees of their
// first offset bytes, a multiple of eight, and both go on past them.
int compare_from(const SortLine& a, const SortLine& b, size_t offset)
{
    for (;; offset += sizeof(uint64_t)) {
        uint64_t bytes_a = bytes_at(a, offset);
        uint64_t bytes_b = bytes_at(b, offset);
        // Most lines that share a start share its case too: equal bytes
        // need no folding.
        if (bytes_a == bytes_b) {
            if (zero_bytes(bytes_a) != 0) return compare_bytes(a, b);
            continue;
        }
        uint64_t x = key_of(bytes_a);
        uint64_t y = key_of(bytes_b);
        if (x != y) return x < y ? -1 : 1;
        if (ends_within(x)) return compare_bytes(a, b);
    }
}

// The order of lines that agree on what compare_nocase sees of their first
// offset bytes (a multiple of eight) and go on past them, whose keys hold
// their eight bytes from offset on.
struct KeyThenRest {
    size_t offset;
    bool operator()(const SortLine& a, const SortLine& b) const
    {
        if (a.key != b.key) return a.key < b.key;
        if (ends_within(a.key)) return compare_bytes(a, b) < 0;
        return compare_from(a, b, offset + sizeof(uint64_t)) < 0;
    }
};

struct BytesBefore {
    bool operator()(const SortLine& a, const SortLine& b) const { return compare_bytes(a, b) < 0; }
};

// At most this many lines cost less to sort by compares than to count.
constexpr size_t fewest_counted = 32;

// Sorts lines that agree on what compare_nocase sees of their first offset
// bytes (a multiple of eight) and go on past them, by compares, each with
// its key made to hold its eight bytes from offset on.
void sort_by_compares(SortLine* lines, size_t count, size_t offset)
{
    for (size_t i = 0; i < count; ++i) lines[i].key = key_at(lines[i], offset);
    std::sort(lines, lines + count, KeyThenRest{offset});
}

// The counts of the radix sort's passes, one for each byte of the key,
// zero between sorts: each sort clears what it counted.
using KeyCounts = size_t[sizeof(uint64_t)][256];

// The room of the radix sort: as many lines as it sorts, and its counts.
struct RadixRoom {
    SortLine* spare;
    KeyCounts& counts;
};

uint64_t digit_of(uint64_t key, int digit)
{
    return key >> (8 * digit) & 0xFF;
}

// Sorts the lines by their keys: a stable counting pass for each byte of
// the key, the lowest first, each left out when all the lines have the same
// byte there.  The byte a pass meets lies between that byte of the AND and
// of the OR of all the keys (for the bytes 'a' 'c' 'b', 0x61 to 0x63), so
// that only that span of its counts is summed and cleared again.  False
// when all the keys are the same.
bool sort_by_keys(SortLine* lines, size_t count, const RadixRoom& room)
{
    uint64_t all_and = ~uint64_t{0};
    uint64_t all_or = 0;
    for (size_t i = 0; i < count; ++i) {
        uint64_t key = lines[i].key;
        all_and &= key;
        all_or |= key;
        for (int digit = 0; digit < 8; ++digit) ++room.counts[digit][digit_of(key, digit)];
    }
    SortLine* from = lines;
    SortLine* to = room.spare;
    for (int digit = 0; digit < 8; ++digit) {
        size_t* starts = room.counts[digit];
        uint64_t low = digit_of(all_and, digit);
        uint64_t high = digit_of(all_or, digit);
        if (starts[low] == count) {
            starts[low] = 0;
            continue;
        }
        size_t at = 0;
        for (uint64_t value = low; value <= high; ++value) at += std::exchange(starts[value], at);
        for (size_t i = 0; i < count; ++i) to[starts[digit_of(from[i].key, digit)]++] = from[i];
        std::fill(starts + low, starts + high + 1, 0);
        std::swap(from, to);
    }
    if (from != lines) std::copy(from, from + count, lines);
    return all_and != all_or;
}

// True when the lines are all the same bytes: a tags file appended to by
// runs over the same sources holds every record many times.
bool all_identical(const SortLine* lines, size_t count)
{
    for (size_t i = 1; i < count; ++i)
        if (lines[i].length != lines[0].length || memcmp(lines[i].text, lines[0].text, lines[0].length) != 0)
            return false;
    return true;
}

// Sorts lines that agree on what compare_nocase sees of their first offset
// bytes (a multiple of eight) and go on past them: by their keys of the
// eight bytes from offset on, then each run that shares a key by the bytes
// after it, or by their bytes when what compare_nocase sees ends in it.  The
// longest run is taken next by the loop and the others by a call each,
// which holds at most half the lines, so that the calls nest at most
// log2(count) deep however long the lines that share a start.
void sort_from(SortLine* lines, size_t count, size_t offset, RadixRoom room)
{
    while (count > fewest_counted) {
        for (size_t i = 0; i < count; ++i) lines[i].key = key_at(lines[i], offset);
        if (!sort_by_keys(lines, count, room) && all_identical(lines, count)) return;
        size_t longest_start = 0;
        size_t longest = 0;
        for (size_t start = 0, end; start < count; start = end) {
            end = start + 1;
            while (end < count && lines[end].key == lines[start].key) ++end;
            size_t run_start = start;
            size_t run = end - start;
            if (run > 1 && ends_within(lines[start].key)) {
                std::sort(lines + start, lines + end, BytesBefore{});
                continue;
            }
            if (run > longest) {
                std::swap(run_start, longest_start);
                std::swap(run, longest);
            }
            if (run > 1)
                sort_from(lines + run_start, run, offset + sizeof(uint64_t),
                          RadixRoom{room.spare + run_start, room.counts});
        }
        lines += longest_start;
        room.spare += longest_start;
        count = longest;
        offset += sizeof(uint64_t);
    }
    sort_by_compares(lines, count, offset);
}

}  // namespace

static_assert(sort_text_padding >= sizeof(uint64_t), "the keys load eight bytes at a time");

int compare_lines(const SortLine& a, const SortLine& b)
{
    return compare_from(a, b, 0);
}

uint64_t leading_key(const SortLine& line)
{
    return key_at(line, 0);
}

void order_lines(SortLine* begin, SortLine* end, SortLine* spare)
{
    if (spare) {
        KeyCounts counts = {};
        sort_from(begin, static_cast<size_t>(end - begin), 0, RadixRoom{spare, counts});
        return;
    }
    sort_by_compares(begin, static_cast<size_t>(end - begin), 0);
}
