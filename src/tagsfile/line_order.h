// The order of the tags file's lines, and the sort of a table of them.
#pragma once

#include <cstddef>
#include <cstdint>

// One line of the table the sort orders.
struct SortLine {
    const char* text;  // the line as read, ending in its line feed
    size_t length;     // bytes of the line, the line feed included
    uint64_t key;      // the sort's own: eight of the line's bytes folded
};

// The block that holds the lines has this many readable bytes after the
// last: the sort loads a line's bytes eight at a time.
constexpr size_t sort_text_padding = 8;

// The order of the tags file, negative, zero or positive as a comes
// before, with or after b.  First compare_nocase of the lines as strings,
// line feed included (a NUL ends what it sees); lines it finds equal, which
// differ at most in the case of A-Z or after a NUL, by their bytes without
// the line feed, unsigned, a line before every longer one it begins.  Only
// identical lines are equal, so any correct sort gives the same file.
int compare_lines(const SortLine& a, const SortLine& b);

// What compare_nocase sees of the line's first eight bytes, folded, as a
// number: a line whose key is below another's comes before it in that
// order.
uint64_t leading_key(const SortLine& line);

// Sorts the lines in that order.  With spare, room for as many lines, it
// sorts by their bytes, a byte at a time; without (nullptr), by compares.
void order_lines(SortLine* begin, SortLine* end, SortLine* spare);
