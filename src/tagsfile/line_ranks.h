// The rank of every line of the sort's table among the table's lines.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tagsfile/line_order.h"

// Writes to ranks[i] a number for lines[i] such that two lines' numbers
// compare as the lines do under compare_nocase: equal lines get the same
// number, and the numbers are below count.  False, with ranks undefined,
// when the memory for the work cannot be had.
bool rank_lines(const SortLine* lines, size_t count, uint32_t* ranks);
