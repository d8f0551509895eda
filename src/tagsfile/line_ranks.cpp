// Ranking the sort's lines: the repeated lines found by their hashes, the
// lines left ordered by their first sixteen folded bytes with a radix sort,
// and those that share all sixteen ordered by the rest of their bytes.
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

// An entry of the sort of the distinct lines: the key word it is being
// sorted by, and the line's id.
struct RankEntry {
    uint64_t key;
    uint32_t id;
};

struct FreeBlock {
    void operator()(void* block) const { free(block); }
};

// The memory of the work, in one block: the hash table of the lines found
// so far, the distinct lines, and the entries of their sort twice over.
struct RankWork {
    std::unique_ptr<void, FreeBlock> block;
    uint64_t* slots = nullptr;
    size_t slot_mask = 0;
    DistinctLine* distinct = nullptr;
    RankEntry* entries = nullptr;
    RankEntry* spare = nullptr;
};

bool make_work(RankWork& work, size_t count)
{
    size_t slot_count = std::bit_ceil(2 * count);
    size_t slot_bytes = slot_count * sizeof(uint64_t);
    size_t distinct_bytes = count * sizeof(DistinctLine);
    work.block.reset(malloc(slot_bytes + distinct_bytes + 2 * count * sizeof(RankEntry)));
    if (!work.block) return false;
    char* bytes = static_cast<char*>(work.block.get());
    work.slots = reinterpret_cast<uint64_t*>(bytes);
    memset(work.slots, 0, slot_bytes);
    work.slot_mask = slot_count - 1;
    work.distinct = reinterpret_cast<DistinctLine*>(bytes + slot_bytes);
    work.entries = reinterpret_cast<RankEntry*>(bytes + slot_bytes + distinct_bytes);
    work.spare = work.entries + count;
    return true;
}

bool same_line(const SortLine& a, const SortLine& b)
{
    return a.head == b.head && a.next == b.next && a.key_length == b.key_length && compare_after_keys(a, b) == 0;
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
// table, taking that line to be equal to it; lists the others as distinct.
// The compares of the lines' text that make sure come after, all at once,
// so that their reads of the text overlap instead of each waiting for the
// branch of the one before.
size_t find_distinct_by_tags(const SortLine* lines, size_t count, uint32_t* ids, RankWork& work)
{
    size_t distinct = 0;
    for (size_t i = 0; i < count; ++i) {
        const SortLine& line = lines[i];
        uint64_t tag = line.hash & tag_bits;
        for (size_t slot = line.hash & work.slot_mask;; slot = (slot + 1) & work.slot_mask) {
            uint64_t held = work.slots[slot];
            if (held == 0) {
                work.slots[slot] = slot_of(line, i);
                add_distinct(line, i, ids, distinct, work);
                break;
            }
            if ((held & tag_bits) == tag) {
                ids[i] = ids[place_in(held)];
                break;
            }
        }
    }
    return distinct;
}

bool tags_were_right(const SortLine* lines, size_t count, const uint32_t* ids, const RankWork& work)
{
    bool right = true;
    for (size_t i = 0; i < count; ++i) {
        size_t first = work.distinct[ids[i]].line;
        if (first != i) right &= same_line(lines[first], lines[i]);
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
    size_t distinct = find_distinct_by_tags(lines, count, ids, work);
    if (tags_were_right(lines, count, ids, work)) return distinct;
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

// Sorts the entries by their key words: one stable counting pass per byte
// of the word, the least significant first, each skipped when all entries
// share the byte.  The counts of all eight bytes are taken in one pass.
void sort_by_word(RankEntry* entries, RankEntry* spare, size_t count)
{
    uint32_t counts[8][256] = {};
    for (size_t i = 0; i < count; ++i)
        for (int byte = 0; byte < 8; ++byte) ++counts[byte][(entries[i].key >> (8 * byte)) & 0xFFu];
    RankEntry* from = entries;
    RankEntry* to = spare;
    for (int byte = 0; byte < 8; ++byte) {
        int shift = 8 * byte;
        uint32_t* starts = counts[byte];
        if (starts[(from[0].key >> shift) & 0xFFu] == count) continue;
        uint32_t sum = 0;
        for (int value = 0; value < 256; ++value) {
            uint32_t here = starts[value];
            starts[value] = sum;
            sum += here;
        }
        for (size_t i = 0; i < count; ++i) to[starts[(from[i].key >> shift) & 0xFFu]++] = from[i];
        std::swap(from, to);
    }
    if (from != entries) std::copy(from, from + count, entries);
}

// Below this many entries a sort by insertion costs less than the
// counting passes.
constexpr size_t fewest_counted = 24;

// Sorts entries of distinct lines that agree on their key words before
// word by the rest of their order: by that word, then each run that shares
// it by the words after it, and lines that share all the key words by
// their text.
void sort_distinct(const SortLine* lines, const DistinctLine* distinct, RankEntry* entries, RankEntry* spare,
                   size_t count, int word)
{
    auto below = [&](const RankEntry& a, const RankEntry& b) {
        return line_below(lines, distinct[a.id], distinct[b.id], word);
    };
    if (count < fewest_counted) {
        for (size_t i = 1; i < count; ++i) {
            RankEntry held = entries[i];
            size_t j = i;
            for (; j > 0 && below(held, entries[j - 1]); --j) entries[j] = entries[j - 1];
            entries[j] = held;
        }
        return;
    }
    if (word == key_words) {
        std::sort(entries, entries + count, below);
        return;
    }
    for (size_t i = 0; i < count; ++i) entries[i].key = distinct[entries[i].id].key[word];
    sort_by_word(entries, spare, count);
    for (size_t at = 0; at < count;) {
        size_t run = at + 1;
        while (run < count && entries[run].key == entries[at].key) ++run;
        if (run - at > 1) sort_distinct(lines, distinct, entries + at, spare + at, run - at, word + 1);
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
    for (size_t id = 0; id < distinct; ++id) work.entries[id] = {0, static_cast<uint32_t>(id)};
    sort_distinct(lines, work.distinct, work.entries, work.spare, distinct, 0);
    // The distinct lines all differ, so the rank of each is its place in
    // the order; the slots are free again to hold them by id.
    uint32_t* rank_of_id = reinterpret_cast<uint32_t*>(work.slots);
    for (size_t at = 0; at < distinct; ++at) rank_of_id[work.entries[at].id] = static_cast<uint32_t>(at);
    for (size_t i = 0; i < count; ++i) ranks[i] = rank_of_id[ranks[i]];
    return true;
}
