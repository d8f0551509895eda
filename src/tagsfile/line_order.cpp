// Ordering the tags file's lines: by their ranks, which one integer
// compare orders, or by the compares of the lines themselves.
#include "tagsfile/line_order.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/memory.h"
#include "tagsfile/introsort.h"
#include "tagsfile/line_ranks.h"

namespace {

// The order of ranked lines, each as its rank in the top sixteen bits and
// its place in the table in the low sixteen: a is below b when a's rank is
// below b's, that is when a is below b with b's place cleared.  Rank 2 at
// place 9, 0x00020009, is below rank 3 at place 1 (0x00030000 with the
// place cleared); rank 3 at place 5, 0x00030005, is not.
struct RankOrder {
    static constexpr uint32_t rank_bits = 0xFFFF0000u;
    static constexpr int place_bits = 16;

    bool operator()(uint32_t a, uint32_t b) const { return a < (b & rank_bits); }

    // The left stops, items not below the pivot: those not below the
    // pivot with its place cleared.  The right stops, items the pivot is
    // not below: those whose rank, with the place cleared, is not above the
    // pivot.  SSE2 compares four at a time as signed numbers, so both sides
    // have their top bit flipped first.
    uint64_t left_stops(const uint32_t* first, int count, uint32_t pivot) const
    {
        uint64_t stops = 0;
        int k = 0;
#if defined(__SSE2__)
        const __m128i flip = _mm_set1_epi32(INT32_MIN);
        const __m128i signed_bound = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(pivot & rank_bits)), flip);
        for (; k + 4 <= count; k += 4) {
            __m128i items = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k)), flip);
            unsigned below = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(signed_bound, items))));
            stops |= uint64_t{~below & 0xFu} << k;
        }
#endif
        for (; k < count; ++k) stops |= uint64_t{!(*this)(first[k], pivot)} << k;
        return stops;
    }

    uint64_t right_stops(const uint32_t* first, int count, uint32_t pivot) const
    {
        uint64_t stops = 0;
        int k = 0;
#if defined(__SSE2__)
        const __m128i flip = _mm_set1_epi32(INT32_MIN);
        const __m128i rank_mask = _mm_set1_epi32(static_cast<int>(rank_bits));
        const __m128i signed_pivot = _mm_xor_si128(_mm_set1_epi32(static_cast<int>(pivot)), flip);
        for (; k + 4 <= count; k += 4) {
            __m128i items = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + k));
            __m128i ranks = _mm_xor_si128(_mm_and_si128(items, rank_mask), flip);
            unsigned above = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(ranks, signed_pivot))));
            stops |= uint64_t{~above & 0xFu} << k;
        }
#endif
        for (; k < count; ++k) stops |= uint64_t{!(*this)(pivot, first[k])} << k;
        return stops;
    }

    // The stable sort of at most sixteen: each item goes to the count of
    // items whose rank is below its own, or equal and before it.  With the
    // rank shifted up by four and the item's offset in the low four bits,
    // that is the count of numbers below its own, found without a branch.
    // For the ranks 7 3 7 1:
    //
    //   numbers       0x70 0x31 0x72 0x13
    //   counts below  2    1    3    0      the ranks in place: 1 3 7 7
    //
    // and the first 7 stays before the second.
    void sort_chunk(uint32_t* first, uint32_t* last) const
    {
        int count = static_cast<int>(last - first);
        alignas(16) int32_t order[introsort::chunk_items];
        for (int i = 0; i < introsort::chunk_items; ++i)
            order[i] = i < count ? static_cast<int32_t>(first[i] >> place_bits << 4 | static_cast<uint32_t>(i))
                                 : INT32_MAX;
        uint32_t sorted[introsort::chunk_items];
#if defined(__SSE2__)
        // Four compares at a time: each lane that holds a number below the
        // item's own is -1, and the four sums of lanes are added up.
        __m128i quarters[4];
        for (int q = 0; q < 4; ++q) quarters[q] = _mm_load_si128(reinterpret_cast<const __m128i*>(order + 4 * q));
        for (int i = 0; i < count; ++i) {
            __m128i own = _mm_set1_epi32(order[i]);
            __m128i below = _mm_add_epi32(_mm_add_epi32(_mm_cmpgt_epi32(own, quarters[0]), _mm_cmpgt_epi32(own, quarters[1])),
                                          _mm_add_epi32(_mm_cmpgt_epi32(own, quarters[2]), _mm_cmpgt_epi32(own, quarters[3])));
            below = _mm_add_epi32(below, _mm_shuffle_epi32(below, _MM_SHUFFLE(1, 0, 3, 2)));
            below = _mm_add_epi32(below, _mm_shuffle_epi32(below, _MM_SHUFFLE(2, 3, 0, 1)));
            sorted[-_mm_cvtsi128_si32(below)] = first[i];
        }
#else
        for (int i = 0; i < count; ++i) {
            int below = 0;
            for (int j = 0; j < introsort::chunk_items; ++j) below += order[j] < order[i];
            sorted[below] = first[i];
        }
#endif
        std::copy(sorted, sorted + count, first);
    }
};
static_assert(introsort::chunk_items == 16, "the chunk sort takes sixteen numbers in four quarters, offsets of four bits");

// The lines by sorts_before, for the sort that compares lines themselves.
struct LineOrder {
    bool operator()(const SortLine& a, const SortLine& b) const { return sorts_before(a, b); }
    uint64_t left_stops(const SortLine* first, int count, const SortLine& pivot) const
    {
        return introsort::find_left_stops(first, count, pivot, *this);
    }
    uint64_t right_stops(const SortLine* first, int count, const SortLine& pivot) const
    {
        return introsort::find_right_stops(first, count, pivot, *this);
    }
    void sort_chunk(SortLine* first, SortLine* last) const { introsort::insertion_sort(first, last, *this); }
};

// Lines the ranked sort takes: places and ranks fit in sixteen bits.
constexpr size_t most_ranked_lines = size_t{1} << RankOrder::place_bits;

// Puts line places[k] at k, for every k, following each cycle of the
// moves with one line held aside; places[k] becomes k as k is filled.
void move_lines(SortLine* lines, uint32_t* places, size_t count)
{
    for (size_t start = 0; start < count; ++start) {
        if (places[start] == start) continue;
        SortLine held = lines[start];
        size_t at = start;
        for (;;) {
            size_t from = places[at];
            places[at] = static_cast<uint32_t>(at);
            if (from == start) break;
            lines[at] = lines[from];
            at = from;
        }
        lines[at] = held;
    }
}

}  // namespace

void order_lines_by_compares(SortLine* begin, SortLine* end)
{
    introsort::sort(begin, end, LineOrder{});
}

void order_lines(SortLine* begin, SortLine* end)
{
    size_t count = static_cast<size_t>(end - begin);
    if (count < 2) return;
    std::unique_ptr<uint32_t, FreeMallocBlock> block(
        count <= most_ranked_lines ? static_cast<uint32_t*>(malloc(count * sizeof(uint32_t))) : nullptr);
    uint32_t* items = block.get();
    if (!items || !rank_lines(begin, count, items)) {
        order_lines_by_compares(begin, end);
        return;
    }
    for (size_t i = 0; i < count; ++i) items[i] = items[i] << RankOrder::place_bits | static_cast<uint32_t>(i);
    introsort::sort(items, items + count, RankOrder{});
    for (size_t i = 0; i < count; ++i) items[i] &= ~RankOrder::rank_bits;
    move_lines(begin, items, count);
}
