// Ranking the sort's lines: the repeated lines found by their hashes, the
// lines left ordered by their first 24 folded bytes with a radix sort, four
// bytes at a time, and those that share all 24 ordered by their text.
#include "tagsfile/line_ranks.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tagsfile/introsort.h"

namespace {

// The words of a line's key that the ranking sorts by: bytes 0..7 (head),
// 8..15 (next) and 16..23, folded as head and next are.
constexpr int key_words = 3;

// One of the lines that differ from every other line: its key words and
// its place in the table.  Its id is its place among the distinct lines.
struct DistinctLine {
    uint64_t key[key_words];
    uint32_t line;
};

// The distinct lines are sorted four key bytes at a time: an entry is
// those four bytes as a number in its top 32 bits and the line's id in the
// low 32, and numbers order as the bytes.
constexpr int key_slices = 2 * key_words;

// The counting passes of that sort: eleven bits each for many entries,
// eight for fewer, whose counts cost less to sum.
constexpr int most_digits = 4;
constexpr uint32_t most_digit_values = 1u << 11;
constexpr size_t fewest_for_wide_digits = 1024;
using DigitCounts = uint32_t[most_digits][most_digit_values];

struct FreeBlock {
    void operator()(void* block) const { free(block); }
};

// The memory of the work, in one block: the hash table of the lines found
// so far, the distinct lines, the entries of their sort twice over and its
// counts.
struct RankWork {
    std::unique_ptr<void, FreeBlock> block;
    uint64_t* slots = nullptr;
    size_t slot_mask = 0;
    DistinctLine* distinct = nullptr;
    uint64_t* entries = nullptr;
    uint64_t* spare = nullptr;
    DigitCounts* counts = nullptr;
};

bool make_work(RankWork& work, size_t count)
{
    size_t slot_count = std::bit_ceil(2 * count);
    size_t slot_bytes = slot_count * sizeof(uint64_t);
    size_t distinct_bytes = count * sizeof(DistinctLine);
    size_t entry_bytes = 2 * count * sizeof(uint64_t);
    work.block.reset(malloc(slot_bytes + distinct_bytes + entry_bytes + sizeof(DigitCounts)));
    if (!work.block) return false;
    char* bytes = static_cast<char*>(work.block.get());
    work.slots = reinterpret_cast<uint64_t*>(bytes);
    memset(work.slots, 0, slot_bytes);
    work.slot_mask = slot_count - 1;
    work.distinct = reinterpret_cast<DistinctLine*>(bytes + slot_bytes);
    work.entries = reinterpret_cast<uint64_t*>(bytes + slot_bytes + distinct_bytes);
    work.spare = work.entries + count;
    work.counts = reinterpret_cast<DigitCounts*>(bytes + slot_bytes + distinct_bytes + entry_bytes);
    memset(work.counts, 0, sizeof(DigitCounts));
    return true;
}

// Most repeated lines are the same bytes, which memcmp finds quicker than
// the folding compare; lines that differ in case take the fold.
bool same_line(const SortLine& a, const SortLine& b)
{
    if (a.head != b.head || a.next != b.next || a.key_length != b.key_length) return false;
    constexpr size_t keyed = 2 * sizeof(uint64_t);
    if (a.key_length <= keyed || memcmp(a.text + keyed, b.text + keyed, a.key_length - keyed) == 0) return true;
    return compare_after_keys(a, b) == 0;
}

// A slot of the hash table: the top 32 bits of the line's hash, and the
// place of the line plus one in the low 32 bits; zero when free.
constexpr uint64_t tag_bits = 0xFFFFFFFF00000000ull;

uint64_t slot_of(const SortLine& line, size_t place)
{
    return (line.hash & tag_bits) | (place + 1);
}

uint32_t place_in(uint64_t slot)
{
    return static_cast<uint32_t>(slot) - 1;
}

void add_distinct(const SortLine& line, size_t place, uint32_t* ids, size_t& distinct, RankWork& work)
{
    ids[place] = static_cast<uint32_t>(distinct);
    work.distinct[distinct] = {{line.head, line.next, sort_key_at(line, 2 * sizeof(uint64_t))},
                               static_cast<uint32_t>(place)};
    ++distinct;
}

// Gives every line the id of the first line with the same tag in the hash
// table, taking that line to be equal to it, and writes that line's place
// to firsts; lists the others as distinct.  The compares of the lines'
// text that make sure come after, all at once, so that their reads of the
// text overlap instead of each waiting for the branch of the one before.
size_t find_distinct_by_tags(const SortLine* lines, size_t count, uint32_t* ids, uint32_t* firsts, RankWork& work)
{
    size_t distinct = 0;
    for (size_t i = 0; i < count; ++i) {
        const SortLine& line = lines[i];
        uint64_t tag = line.hash & tag_bits;
        for (size_t slot = line.hash & work.slot_mask;; slot = (slot + 1) & work.slot_mask) {
            uint64_t held = work.slots[slot];
            if (held == 0) {
                work.slots[slot] = slot_of(line, i);
                firsts[i] = static_cast<uint32_t>(i);
                add_distinct(line, i, ids, distinct, work);
                break;
            }
            if ((held & tag_bits) == tag) {
                firsts[i] = place_in(held);
                ids[i] = ids[firsts[i]];
                break;
            }
        }
    }
    return distinct;
}

// The compares fetch the first line and its text some lines ahead.
constexpr size_t line_lead = 16;
constexpr size_t text_lead = 8;

bool tags_were_right(const SortLine* lines, size_t count, const uint32_t* firsts)
{
    bool right = true;
    for (size_t i = 0; i < count; ++i) {
        if (i + line_lead < count) __builtin_prefetch(&lines[firsts[i + line_lead]]);
        if (i + text_lead < count) __builtin_prefetch(lines[firsts[i + text_lead]].text + 2 * sizeof(uint64_t));
        if (firsts[i] != i) right &= same_line(lines[firsts[i]], lines[i]);
    }
    return right;
}

// The same by the compares themselves, for the rare table in which two
// different lines share a tag: a line's search goes on past a slot whose
// line differs from it.  Returns 0 when the hashes collided far more often
// than a hash that spreads the lines gives, equal hashes of different
// lines or probes of the table.
size_t find_distinct_by_compares(const SortLine* lines, size_t count, uint32_t* ids, RankWork& work)
{
    memset(work.slots, 0, (work.slot_mask + 1) * sizeof(uint64_t));
    size_t distinct = 0;
    size_t misses_left = count / 4 + 16;
    size_t probes_left = 8 * count + 64;
    for (size_t i = 0; i < count; ++i) {
        const SortLine& line = lines[i];
        for (size_t slot = line.hash & work.slot_mask;; slot = (slot + 1) & work.slot_mask) {
            uint64_t held = work.slots[slot];
            if (held == 0) {
                work.slots[slot] = slot_of(line, i);
                add_distinct(line, i, ids, distinct, work);
                break;
            }
            const SortLine& other = lines[place_in(held)];
            if (other.hash == line.hash) {
                if (same_line(other, line)) {
                    ids[i] = ids[place_in(held)];
                    break;
                }
                if (misses_left-- == 0) return 0;
            }
            if (probes_left-- == 0) return 0;
        }
    }
    return distinct;
}

// Gives every line the id of the first line equal to it, and lists the
// distinct lines; returns their count, or 0 (see above).
size_t find_distinct(const SortLine* lines, size_t count, uint32_t* ids, RankWork& work)
{
    // The entries of the sort are free until it begins.
    uint32_t* firsts = reinterpret_cast<uint32_t*>(work.entries);
    size_t distinct = find_distinct_by_tags(lines, count, ids, firsts, work);
    if (tags_were_right(lines, count, firsts)) return distinct;
    return find_distinct_by_compares(lines, count, ids, work);
}

// The order of two distinct lines that agree on their key words before
// word: by the words from word on, then by their text.
bool line_below(const SortLine* lines, const DistinctLine& a, const DistinctLine& b, int word)
{
    for (; word < key_words; ++word)
        if (a.key[word] != b.key[word]) return a.key[word] < b.key[word];
    return compare_after_keys(lines[a.line], lines[b.line]) < 0;
}

uint64_t entry_of(const DistinctLine& line, int slice, uint32_t id)
{
    uint64_t word = line.key[slice / 2];
    uint64_t bytes = slice % 2 == 0 ? word >> 32 : word & 0xFFFFFFFFu;
    return bytes << 32 | id;
}

uint32_t id_of(uint64_t entry)
{
    return static_cast<uint32_t>(entry);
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
    unsigned low[most_digits];
    unsigned high[most_digits];
    for (int digit = 0; digit < digits; ++digit) {
        low[digit] = digit_of(all_and, digit);
        high[digit] = digit_of(all_or, digit);
    }
    uint64_t* from = entries;
    uint64_t* to = spare;
    for (int digit = 0; digit < digits; ++digit) {
        uint32_t* starts = counts[digit];
        if (starts[low[digit]] == count) {
            starts[low[digit]] = 0;
            continue;
        }
        uint32_t sum = 0;
        for (unsigned value = low[digit]; value <= high[digit]; ++value) {
            uint32_t here = starts[value];
            starts[value] = sum;
            sum += here;
        }
        for (size_t i = 0; i < count; ++i) to[starts[digit_of(from[i], digit)]++] = from[i];
        std::fill(starts + low[digit], starts + high[digit] + 1, 0);
        std::swap(from, to);
    }
    if (from != entries) std::copy(from, from + count, entries);
}

// Below this many entries a sort by insertion costs less than the
// counting passes.
constexpr size_t fewest_counted = 24;

// Sorts entries of distinct lines that agree on their key slices before
// slice by the rest of their order: by that slice, then each run that
// shares it by the slices after it, and lines that share the whole key by
// their text.
void sort_distinct(const SortLine* lines, const RankWork& work, uint64_t* entries, uint64_t* spare, size_t count,
                   int slice)
{
    const DistinctLine* distinct = work.distinct;
    if (slice == key_slices) {
        std::sort(entries, entries + count, [&](uint64_t a, uint64_t b) {
            return line_below(lines, distinct[id_of(a)], distinct[id_of(b)], key_words);
        });
        return;
    }
    for (size_t i = 0; i < count; ++i) entries[i] = entry_of(distinct[id_of(entries[i])], slice, id_of(entries[i]));
    if (count < fewest_counted) {
        // The slices after this one are in the whole words from the one
        // that holds the next slice on.
        auto below = [&](uint64_t a, uint64_t b) {
            if ((a ^ b) >> 32) return a < b;
            return line_below(lines, distinct[id_of(a)], distinct[id_of(b)], (slice + 1) / 2);
        };
        for (size_t i = 1; i < count; ++i) {
            uint64_t held = entries[i];
            size_t j = i;
            for (; j > 0 && below(held, entries[j - 1]); --j) entries[j] = entries[j - 1];
            entries[j] = held;
        }
        return;
    }
    sort_by_slice(entries, spare, count, *work.counts);
    for (size_t at = 0; at < count;) {
        size_t run = at + 1;
        while (run < count && (entries[run] ^ entries[at]) >> 32 == 0) ++run;
        if (run - at > 1) sort_distinct(lines, work, entries + at, spare + at, run - at, slice + 1);
        at = run;
    }
}

}  // namespace

bool rank_lines(const SortLine* lines, size_t count, uint32_t* ranks)
{
    if (count == 0) return true;
    RankWork work;
    if (!make_work(work, count)) return false;
    size_t distinct = find_distinct(lines, count, ranks, work);
    if (distinct == 0) return false;
    for (size_t id = 0; id < distinct; ++id) work.entries[id] = id;
    sort_distinct(lines, work, work.entries, work.spare, distinct, 0);
    // The distinct lines all differ, so the rank of each is its place in
    // the order; the slots are free again to hold them by id.
    uint32_t* rank_of_id = reinterpret_cast<uint32_t*>(work.slots);
    for (size_t at = 0; at < distinct; ++at) rank_of_id[id_of(work.entries[at])] = static_cast<uint32_t>(at);
    for (size_t i = 0; i < count; ++i) ranks[i] = rank_of_id[ranks[i]];
    return true;
}
