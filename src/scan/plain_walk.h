// What the plain-line walk knows while it walks: the file's state when it
// starts, where it stands in the text, and how it ended.  Shared by the
// walk (plain_lines.cpp) and the checks of the rest of a line
// (plain_rest.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/mask_bits.h"
#include "scan/scan_context.h"

// What the walk knows of the file when it starts.
struct WalkState {
    bool in_comment = false;
    bool tagged = false;
    bool pending = false;
    uint16_t depth = 0;  // the detector's brace depth, wrapping like it
    bool c_parsing = true;
};

// How a walk ended: at the start of a line for the full rules, or at the
// start of a line after which the walk goes on in a new state.
struct Walked {
    size_t taken = 0;
    uint16_t depth = 0;
    bool resume = false;
    bool in_comment = false;
};

constexpr size_t no_byte = ~size_t{0};

// Where a walk stands: the line it is in and what that line holds so far.
struct WalkPosition {
    size_t line_start = 0;        // every byte before it belongs to a line taken
    uint16_t depth = 0;           // the depth after the lines taken
    int open_delta = 0;           // the counted braces of the line at line_start
    size_t open_first = no_byte;  // where its first word begins, when seen before the window
};

inline Walked stop_at(const WalkPosition& at, bool in_comment)
{
    return Walked{at.line_start, at.depth, false, in_comment};
}

inline Walked resume_after(const WalkPosition& at, size_t line_end, bool in_comment)
{
    return Walked{line_end + 1, static_cast<uint16_t>(at.depth + at.open_delta), true, in_comment};
}

// A line longer than one line read is left to the full rules, which read
// it piece by piece.
inline bool too_long(const WalkPosition& at, size_t line_end)
{
    return line_end - at.line_start + 1 > line_read_limit;
}

// The position of the first byte of first_bytes in the window at pos.
BRAMBLEX_MASK_BITS size_t first_byte_in(size_t pos, uint64_t first_bytes)
{
    return first_bytes ? pos + static_cast<size_t>(lowest_index(first_bytes)) : no_byte;
}

// Where the first word of the line at at.line_start begins, given the first
// bytes of the window at pos up to a byte of that line that is no delimiter.
BRAMBLEX_MASK_BITS size_t first_word_of_line(const WalkPosition& at, size_t pos, uint64_t first_bytes)
{
    if (at.line_start >= pos) first_bytes &= ~bits_below(static_cast<int>(at.line_start - pos));
    else if (at.open_first != no_byte) return at.open_first;
    return first_byte_in(pos, first_bytes);
}
