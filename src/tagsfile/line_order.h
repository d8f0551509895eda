// The order of the tags file's lines: compare_nocase over whole lines, with
// the first bytes of each line kept folded beside it so that most compares
// touch no text.
#pragma once

#include <cstddef>
#include <cstdint>

// One line of the table the sort orders.  head and next hold the line's
// bytes 0..7 and 8..15 folded to lower case as compare_nocase folds them,
// the first in the most significant byte, and zero from the line's first
// NUL or its end on: compared as numbers, they order as compare_nocase
// orders those bytes.
struct SortLine {
    uint64_t head;
    uint64_t next;
    const char* text;   // the line as read, line feed included
    size_t length;      // bytes of the line
    size_t key_length;  // bytes compare_nocase looks at: up to the first NUL
};

// The compares may read this many bytes past the key_length bytes of a
// line: the block that holds the lines has them readable after the last.
constexpr size_t sort_text_padding = 16;

// Fills in the line's keys from text, length and key_length.
void make_sort_keys(SortLine& line);

// The line's eight bytes from offset on folded as head and next hold
// bytes 0..15: offset 0 gives head, 8 gives next.
uint64_t sort_key_at(const SortLine& line, size_t offset);

// compare_nocase of two lines (as NUL-terminated strings) whose keys are
// equal: negative, zero or positive.
int compare_after_keys(const SortLine& a, const SortLine& b);

// True when a orders before b: compare_nocase(a, b) < 0 for the lines as
// NUL-terminated strings.
inline bool sorts_before(const SortLine& a, const SortLine& b)
{
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    return compare_after_keys(a, b) < 0;
}

// Sorts the lines in ascending order with sorts_before.  Lines that compare
// equal end up exactly where std::sort with compare_nocase on the same
// table puts them in GCC's library (the order the tags file has always
// had): the outcome depends only on the outcomes of the compares.  Each
// line is first given its rank among the table's lines, and the sort then
// compares ranks.
void order_lines(SortLine* begin, SortLine* end);

// The same order with sorts_before as the compare, in place: what
// order_lines falls back to when it cannot have the memory for the ranks,
// or the table is too long for them.
void order_lines_by_compares(SortLine* begin, SortLine* end);
