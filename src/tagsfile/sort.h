// The sorted rewrite of the tags file through "tags.$$$".
#pragma once

#include <cstdint>

#include "platform/text_file.h"

// The most lines the tags file may hold to be sorted.
constexpr int64_t max_sorted_lines = 16383;

// Flushes the tags file, reads every line back, sorts the lines with
// compare_nocase, writes them to "tags.$$$", closes both files and puts
// "tags.$$$" in the place of "tags".  line_count is the number of lines the
// file is expected to hold.  Does not return on failure.
void sort_tags_file(TextFile& tags_out, int64_t line_count);
