// The sort of a large table of lines on several threads.
#pragma once

#include "tagsfile/line_order.h"

// Sorts the lines as order_lines does, with spare room for as many lines,
// on the calling thread and up to helpers threads more: the lines are
// dealt out by the first two bytes of their keys into stretches of about
// the same size, which follow one another in the order, and each stretch
// is sorted on its own.  Without the room to deal them out, or without a
// thread more, it sorts them on the calling thread alone.
void order_lines_on_threads(SortLine* begin, SortLine* end, SortLine* spare, int helpers);
