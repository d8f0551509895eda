// Ranking the sort's lines: a radix sort over their first 24 folded bytes,
// four at a time, and the lines that share all the bytes it looked at
// ordered, and found equal, by the compare of whole lines.
#include "tagsfile/line_ranks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/memory.h"
#include "tagsfile/introsort.h"

namespace {

// An entry of the sort: four key bytes of a line as a number in the top 32
// bits, numbers ordering as the bytes; the line's place in the low 31; and
// bit 31 set once the sort is done when the line equals the one before.
constexpr uint64_t same_bit = uint64_t{1} << 31;
constexpr uint64_t place_bits = same_bit - 1;

uint32_t place_of(uint64_t entry)
{
    return static_cast<uint32_t>(entry & place_bits);
}

// The four key bytes 4 * slice on: slices 0 and 1 are head, 2 and 3 next,
// and 4 and 5 the bytes after them.
constexpr int key_slices = 6;

uint64_t entry_of(const SortLine& line, int slice, uint32_t place)
{
    uint64_t word = slice < 2 ? line.head : slice < 4 ? line.next : sort_key_at(line, 2 * sizeof(uint64_t));
    uint64_t bytes = slice % 2 == 0 ? word >> 32 : word & 0xFFFFFFFFu;
    return bytes << 32 | place;
}

// compare_nocase of the lines of two entries: by the four bytes the
// entries hold, then by the lines.  Most repeated lines are the same
// bytes, which memcmp finds quicker than the folding compare.
int compare_entries(const SortLine* lines, uint64_t a, uint64_t b)
{
    if ((a ^ b) >> 32) return a < b ? -1 : 1;
    const SortLine& x = lines[place_of(a)];
    const SortLine& y = lines[place_of(b)];
    if (x.head != y.head) return x.head < y.head ? -1 : 1;
    if (x.next != y.next) return x.next < y.next ? -1 : 1;
    constexpr size_t keyed = 2 * sizeof(uint64_t);
    if (x.key_length == y.key_length &&
        (x.key_length <= keyed || memcmp(x.text + keyed, y.text + keyed, x.key_length - keyed) == 0))
        return 0;
    return compare_after_keys(x, y);
}

// The counting passes of the sort: eleven bits each for many entries,
// eight for fewer, whose counts cost less to sum.
constexpr int most_digits = 4;
constexpr uint32_t most_digit_values = 1u << 11;
constexpr size_t fewest_for_wide_digits = 1024;
using DigitCounts = uint32_t[most_digits][most_digit_values];

// The memory of the work, in one block: the entries twice over, and the
// counts of the passes.
struct RankWork {
    std::unique_ptr<void, FreeMallocBlock> block;
    uint64_t* entries = nullptr;
    uint64_t* spare = nullptr;
    DigitCounts* counts = nullptr;
};

bool make_work(RankWork& work, size_t count)
{
    size_t entry_bytes = 2 * count * sizeof(uint64_t);
    work.block.reset(malloc(entry_bytes + sizeof(DigitCounts)));
    if (!work.block) return false;
    char* bytes = static_cast<char*>(work.block.get());
    work.entries = reinterpret_cast<uint64_t*>(bytes);
    work.spare = work.entries + count;
    work.counts = reinterpret_cast<DigitCounts*>(bytes + entry_bytes);
    memset(work.counts, 0, sizeof(DigitCounts));
    return true;
}

// Sorts the entries by their top 32 bits: stable counting passes over
// some bits each, the least significant first, each skipped when all
// entries share its bits.  The counts of all passes are taken in one, with
// bounds on the values each pass meets, so that only that span of the
// counts is summed and cleared again: the counts are zero before and after.
void sort_by_slice(uint64_t* entries, uint64_t* spare, size_t count, DigitCounts& counts)
{
    const int bits = count < fewest_for_wide_digits ? 8 : 11;
    const int digits = (32 + bits - 1) / bits;
    const uint32_t mask = (1u << bits) - 1;
    auto digit_of = [bits, mask](uint64_t entry, int digit) {
        return static_cast<unsigned>(entry >> (32 + bits * digit)) & mask;
    };
    // Every value a pass meets lies between the AND and the OR of all the
    // entries' bits there: for the bytes 'a' 'c' 'b', 0x61 to 0x63.
    uint64_t all_and = ~uint64_t{0};
    uint64_t all_or = 0;
    for (size_t i = 0; i < count; ++i) {
        all_and &= entries[i];
        all_or |= entries[i];
        for (int digit = 0; digit < digits; ++digit) ++counts[digit][digit_of(entries[i], digit)];
    }
    uint64_t* from = entries;
    uint64_t* to = spare;
    for (int digit = 0; digit < digits; ++digit) {
        uint32_t* starts = counts[digit];
        unsigned low = digit_of(all_and, digit);
        unsigned high = digit_of(all_or, digit);
        if (starts[low] == count) {
            starts[low] = 0;
            continue;
        }
        uint32_t sum = 0;
        for (unsigned value = low; value <= high; ++value) {
            uint32_t here = starts[value];
            starts[value] = sum;
            sum += here;
        }
        for (size_t i = 0; i < count; ++i) to[starts[digit_of(from[i], digit)]++] = from[i];
        std::fill(starts + low, starts + high + 1, 0);
        std::swap(from, to);
    }
    if (from != entries) std::copy(from, from + count, entries);
}

// Sorts a few entries by insertion and marks those equal to the one before
// them.  An entry that moves left stops after one not above it, which it
// equals or not.  Only its own mark changes: the last entry it moves past
// now follows it, and is above both it and the entry it stops after, so
// that entry's mark was clear and stays right.  Equal entries stay side by
// side.
void insert_and_mark(const SortLine* lines, uint64_t* entries, size_t count)
{
    for (size_t i = 1; i < count; ++i) {
        uint64_t held = entries[i];
        size_t j = i;
        int order = 1;
        for (; j > 0; --j) {
            order = compare_entries(lines, held, entries[j - 1]);
            if (order >= 0) break;
            entries[j] = entries[j - 1];
        }
        entries[j] = order == 0 ? held | same_bit : held;
    }
}

// Below this many entries a sort by insertion costs less than the
// counting passes.
constexpr size_t fewest_counted = 24;

// Sorts entries of lines that agree on their key slices before slice by
// the rest of their order, and marks those equal to the one before them:
// by that slice, then each run that shares it by the slices after it; a
// few entries, or lines that share all the slices, by their compare.
void sort_entries(const SortLine* lines, const RankWork& work, uint64_t* entries, uint64_t* spare, size_t count,
                  int slice)
{
    if (slice < key_slices)
        for (size_t i = 0; i < count; ++i) entries[i] = entry_of(lines[place_of(entries[i])], slice, place_of(entries[i]));
    if (count < fewest_counted) {
        insert_and_mark(lines, entries, count);
        return;
    }
    if (slice == key_slices) {
        std::sort(entries, entries + count,
                  [lines](uint64_t a, uint64_t b) { return compare_entries(lines, a, b) < 0; });
        for (size_t i = 1; i < count; ++i)
            if (compare_entries(lines, entries[i - 1], entries[i]) == 0) entries[i] |= same_bit;
        return;
    }
    sort_by_slice(entries, spare, count, *work.counts);
    for (size_t at = 0; at < count;) {
        size_t run = at + 1;
        while (run < count && (entries[run] ^ entries[at]) >> 32 == 0) ++run;
        if (run - at > 1) sort_entries(lines, work, entries + at, spare + at, run - at, slice + 1);
        at = run;
    }
}

}  // namespace

bool rank_lines(const SortLine* lines, size_t count, uint32_t* ranks)
{
    if (count == 0) return true;
    if (count > place_bits + 1) return false;
    RankWork work;
    if (!make_work(work, count)) return false;
    for (size_t place = 0; place < count; ++place) work.entries[place] = place;
    sort_entries(lines, work, work.entries, work.spare, count, 0);
    uint32_t rank = 0;
    for (size_t at = 0; at < count; ++at) {
        rank += at > 0 && !(work.entries[at] & same_bit);
        ranks[place_of(work.entries[at])] = rank;
    }
    return true;
}
