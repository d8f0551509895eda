// The sorted lines written out to the temporary file.
#pragma once

#include <cstdint>

#include "platform/text_file.h"
#include "tagsfile/line_order.h"

// Writes the count lines, each without its line feed and then CR LF: on
// this thread alone, or, with a helper and many lines, with the lines
// copied into blocks on a thread of their own while this one writes the
// blocks before them.  A failed write takes the abort path with the write
// message for the temporary file; so does an interrupt.
void write_sorted_lines(TextFile& temp, const SortLine* lines, int64_t count, int helpers);
