// The introsort that orders the tags file's lines: every compare, every
// swap and so every place of lines that compare equal are those of the
// std::sort of GCC's library (libstdc++), whose order the tags file has
// always had, with its partitions done without a branch on the compares.
//
// The steps, as that std::sort takes them over a range of n items:
// - while the range holds more than 16 items: when the depth limit
//   (2 * floor(log2 n) at the start) is spent, heap sort the range
//   (std::make_heap, std::sort_heap) and stop; else move the median of the
//   items at first + 1, the middle and last - 1 to first, partition
//   [first + 1, last) around it, go on the right part and loop on the left;
// - then one insertion sort over the whole range.  It moves an item only
//   past items that are greater, and every part the loop left is ordered
//   against the parts around it, so it comes to a stable sort of each part
//   of 16 items or fewer, which is what sort_chunk does as each part is
//   left.  A heap-sorted range is already in order and stays as it is.
//
// A Less is a strict weak order with four members: operator() (a, b);
// left_stops and right_stops (first, count, pivot), as find_left_stops and
// find_right_stops or faster ones of the same outcome; and
// sort_chunk(first, last), a stable sort of at most 16 items.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace introsort {

// Ranges of this many items or fewer are left to sort_chunk.
constexpr ptrdiff_t chunk_items = 16;

// The items the partition classifies before it pairs them: with what is
// left at the end, fewer than 64, one bit each in a mask.
constexpr int block_items = 32;

// Swaps the median of *a, *b and *c into *result, with the compares in
// the order the library makes them (the order decides which of equal
// items is taken).
template <class Item, class Less>
void move_median_to_first(Item* result, Item* a, Item* b, Item* c, const Less& less)
{
    Item* median;
    if (less(*a, *b)) {
        if (less(*b, *c)) median = b;
        else if (less(*a, *c)) median = c;
        else median = a;
    } else if (less(*a, *c)) {
        median = a;
    } else if (less(*b, *c)) {
        median = c;
    } else {
        median = b;
    }
    std::swap(*result, *median);
}

// The stops of a partition's scans among count items (at most 64) from
// first, as masks: bit k of the left stops set when first[k] is not below
// the pivot, bit k of the right stops set when the pivot is not below
// first[k].  A Less may find them faster than these do for its own items.
template <class Item, class Less>
uint64_t find_left_stops(const Item* first, int count, const Item& pivot, const Less& less)
{
    uint64_t stops = 0;
    for (int k = 0; k < count; ++k) stops |= uint64_t{!less(first[k], pivot)} << k;
    return stops;
}

template <class Item, class Less>
uint64_t find_right_stops(const Item* first, int count, const Item& pivot, const Less& less)
{
    uint64_t stops = 0;
    for (int k = 0; k < count; ++k) stops |= uint64_t{!less(pivot, first[k])} << k;
    return stops;
}

// The lowest and the highest set bit of a mask that is not zero.
inline int lowest_bit(uint64_t mask)
{
    return std::countr_zero(mask);
}

inline int highest_bit(uint64_t mask)
{
    return 63 - std::countl_zero(mask);
}

// The end of a partition, from the place where the library's loop stands:
// its left scan goes on at first, and the next item its right scan looks at
// is last - 1.  Every item before first is not above the pivot and every
// item from last on is not below it; there are fewer than 64 items between.
//
// The loop pairs the k-th item from the left that is not below the pivot
// (a left stop) with the k-th from the right that the pivot is not below
// (a right stop), and swaps them, as long as the left one comes first.
// With L and R the offsets of those stops from first, in the order the
// scans meet them, L ending with the offset of last and R with -1 (the
// items there stop the scans), and m the first k with L[k] >= R[k], it
// swaps the pairs before m and ends at min(L[m], R[m - 1]), or L[0] when
// m is 0.  For the items 3 1 4 1 5 around the pivot 3:
//
//   offsets      0 1 2 3 4      L = 0 2 4 5     R = 3 1 0 -1
//   k = 0:  L 0 < R 3, swap     1 1 4 3 5
//   k = 1:  L 2 < R 1?  no      m = 1, the end is min(L[1], R[0]) = 2
//
// The stops are found once each over the items as they stand: the loop
// meets the same ones, since it has swapped none of the items between
// L[k - 1] and R[k - 1] when it looks for L[k] and R[k].  As masks, L is
// the left stops from the lowest bit up and R the right stops from the
// highest down.
template <class Item, class Less>
Item* finish_partition(Item* first, Item* last, const Item& pivot, const Less& less)
{
    int count = static_cast<int>(last - first);
    uint64_t left = less.left_stops(first, count, pivot);
    uint64_t right = less.right_stops(first, count, pivot);
    int end = count;  // R[m - 1], or the offset of last while m is 0
    while (left && right) {
        int l = lowest_bit(left);
        int r = highest_bit(right);
        if (l >= r) break;
        std::swap(first[l], first[r]);
        left &= left - 1;
        right ^= uint64_t{1} << r;
        end = r;
    }
    if (left) end = std::min(end, lowest_bit(left));
    return first + end;
}

// The library's unguarded partition of [first, last) around pivot, the
// item just before first: block by block, the stops of a block of 32 at the
// left and of one at the right are found without a branch, and the k-th of
// one is swapped with the k-th of the other, the same pairs the loop makes.
// A block is taken only from the items neither scan has reached, so every
// such pair has its left stop first.  When the items left are too few for
// another block, finish_partition takes over from the first stop not yet
// paired on each side: fewer than 32 items not reached, and at most one
// block that is not done.
template <class Item, class Less>
Item* partition_around(Item* first, Item* last, const Item& pivot, const Less& less)
{
    uint64_t left = 0;   // the stops of the left block not yet paired
    uint64_t right = 0;  // the same of the right block
    Item* left_block = first;
    Item* right_block = last;
    for (;;) {
        if (!left) {
            if (last - first < block_items) break;
            left_block = first;
            left = less.left_stops(left_block, block_items, pivot);
            first += block_items;
        }
        if (!right) {
            if (last - first < block_items) break;
            last -= block_items;
            right_block = last;
            right = less.right_stops(right_block, block_items, pivot);
        }
        while (left && right) {
            int r = highest_bit(right);
            std::swap(left_block[lowest_bit(left)], right_block[r]);
            left &= left - 1;
            right ^= uint64_t{1} << r;
        }
    }
    Item* scan_from = left ? left_block + lowest_bit(left) : first;
    Item* scan_to = right ? right_block + highest_bit(right) + 1 : last;
    return finish_partition(scan_from, scan_to, pivot, less);
}

// The median of three moved to first, then the partition of the rest
// around it; returns where the right part begins.
template <class Item, class Less>
Item* partition_at_median(Item* first, Item* last, const Less& less)
{
    Item* middle = first + (last - first) / 2;
    move_median_to_first(first, first + 1, middle, last - 1, less);
    Item pivot = *first;
    return partition_around(first + 1, last, pivot, less);
}

template <class Item, class Less>
void sort_loop(Item* first, Item* last, int depth_limit, const Less& less)
{
    while (last - first > chunk_items) {
        if (depth_limit == 0) {
            std::make_heap(first, last, less);
            std::sort_heap(first, last, less);
            return;
        }
        --depth_limit;
        Item* cut = partition_at_median(first, last, less);
        sort_loop(cut, last, depth_limit, less);
        last = cut;
    }
    less.sort_chunk(first, last);
}

// Sorts [first, last) as the library's std::sort with a compare of the
// same outcomes as less.
template <class Item, class Less>
void sort(Item* first, Item* last, const Less& less)
{
    if (last - first < 2) return;
    int depth_limit = 2 * (std::bit_width(static_cast<size_t>(last - first)) - 1);
    sort_loop(first, last, depth_limit, less);
}

// The stable sort of a chunk by insertion, for a Less that has no faster
// one: each item moves left past the items it is below.
template <class Item, class Less>
void insertion_sort(Item* first, Item* last, const Less& less)
{
    for (Item* i = first + (first != last); i < last; ++i) {
        Item held = std::move(*i);
        Item* j = i;
        for (; j > first && less(held, j[-1]); --j) *j = std::move(j[-1]);
        *j = std::move(held);
    }
}

}  // namespace introsort
