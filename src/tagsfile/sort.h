// The sorted rewrite of the tags file through "tags.$$$".
#pragma once

#include <cstdint>

#include "platform/text_file.h"

// Flushes the tags file, reads every line back, sorts the lines in the
// order of compare_lines, writes them to "tags.$$$", closes both files and puts
// "tags.$$$" in the place of "tags".  line_count is the number of lines the
// file is expected to hold; a file that has grown past it is read whole.
// A large file is sorted on up to helpers threads besides this one.  Does
// not return on failure, a failed allocation included.
void sort_tags_file(TextFile& tags_out, int64_t line_count, int helpers);
