// Named bit tricks over the 64-bit masks of the plain-line walk.  Bit i of
// a mask stands for byte i of a 64-byte window.  In the examples a mask is
// written under the bytes it stands for, byte 0 (bit 0) leftmost, so that a
// carry, which moves toward higher bits, moves to the right; '_' is a
// blank, '|' a line feed, and '.' a clear bit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/byte_vector.h"

// The helpers below run inside the walk's functions, which are built for
// processors with AVX2, BMI and BMI2 (line_masks_supported).
#if BRAMBLEX_AVX2_VECTORS
#define BRAMBLEX_MASK_BITS [[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline
#else
#define BRAMBLEX_MASK_BITS inline
#endif

// Bits 0 to n - 1, for n from 0 to 255 (the walk asks for no more); every
// bit for n from 64 on.  BZHI clears the bits from index n up, reading only
// the low byte of n, and clears none when that is 64 or more.
BRAMBLEX_MASK_BITS uint64_t bits_below(int n)
{
#if BRAMBLEX_AVX2_VECTORS
    return _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(n));
#else
    return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
#endif
}

// Bits first to last, both included.
BRAMBLEX_MASK_BITS uint64_t bits_from_to(int first, int last)
{
    return bits_below(last + 1) & ~bits_below(first);
}

// The bits of the window at pos that stand for one of the len bytes of the
// text: every bit but those of a last window that runs past the text.
BRAMBLEX_MASK_BITS uint64_t valid_from(size_t pos, size_t len)
{
    return bits_below(static_cast<int>(std::min<size_t>(len - pos, 64)));
}

// Bits 0 to the highest bit set in mask, which must not be 0: the bytes up
// to and including a window's last line feed.
//   mask            . 1 . . 1 . .      (highest bit: 4)
//   ~0 >> (63 - 4)  1 1 1 1 1 . .
BRAMBLEX_MASK_BITS uint64_t bits_up_to_highest(uint64_t mask)
{
    int last = 63 - __builtin_clzll(mask);
    return ~uint64_t{0} >> (63 - last);
}

// For each run of set bits of runs that has a bit of heads at its start,
// the bit just past the run's end.  Adding heads to runs carries each head
// through its run, which it clears, and leaves one bit past it; a run
// without a head adds nothing and is taken out again by "& ~runs".  A head
// on a clear bit of runs (a run of length 0) stays where it is.  runs_on
// tells whether a carry left bit 63: a run that goes on into the next
// window, which then starts inside it.
//   text            x | _ _ a b | _ c
//   runs (blanks)   . . 1 1 . . . 1 .
//   heads           . . 1 . . . . 1 .    (line starts: the byte after a LF)
//   heads + runs    . . . . 1 . . . 1    (the carries)
//   & ~runs         . . . . 1 . . . 1    (the first byte after the blanks)
BRAMBLEX_MASK_BITS uint64_t past_runs(uint64_t heads, uint64_t runs, bool& runs_on)
{
    uint64_t sum;
    runs_on = __builtin_add_overflow(heads, runs, &sum);
    return sum & ~runs;
}

// For each bit of heads, the bits from it up to and including the first bit
// of ends at or above it, or to bit 63 when there is none; heads must hold
// one bit at the most between two bits of ends.  Subtracting a head from
// ends borrows from the next end bit up, which it clears, and sets every bit
// between; XOR with ends then keeps exactly the changed bits: the head's
// bit, those after it and the end bit.  A head with no end above it
// borrows out of bit 63, and every bit from it up is set.
//   text             a | * b { | c { . . .
//   ends             . 1 . . . 1 . . . . .
//   heads            . . 1 . . . . . . . .   (a first word that is '*')
//   ends - heads     . 1 1 1 1 . . . . . .
//   ^ ends           . . 1 1 1 1 . . . . .   (the '*' line, its LF included)
BRAMBLEX_MASK_BITS uint64_t spans_to_ends(uint64_t heads, uint64_t ends)
{
    uint64_t difference;
    __builtin_sub_overflow(ends, heads, &difference);
    return difference ^ ends;
}

// The lowest bit set, and the mask without it.
//   mask            . . 1 . 1 1
//   mask & -mask    . . 1 . . .   (two's complement: -mask = ~mask + 1)
//   mask & mask-1   . . . . 1 1
BRAMBLEX_MASK_BITS uint64_t lowest_bit(uint64_t mask)
{
    return mask & (0 - mask);
}

BRAMBLEX_MASK_BITS uint64_t without_lowest_bit(uint64_t mask)
{
    return mask & (mask - 1);
}

// The index of the lowest bit set, for a mask that is not 0.
BRAMBLEX_MASK_BITS int lowest_index(uint64_t mask)
{
    return __builtin_ctzll(mask);
}

BRAMBLEX_MASK_BITS int count_bits(uint64_t mask)
{
    return __builtin_popcountll(mask);
}
