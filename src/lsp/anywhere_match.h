// Whether a pattern occurs anywhere in a line, found with sets of line
// positions held as bits, so that the work is bounded by the pattern's
// length times a 64th of the line's.
#pragma once

#include <string>
#include <string_view>

// True when the pattern describes some part of the line: '?' is any one
// character, "[ \t]@" any run of blanks and TABs (maybe empty), every other
// character itself.  Both are taken character by character, as code points.
bool pattern_occurs_in(std::u32string_view pattern, std::u32string_view line);

// The code points of UTF-8 text; a byte that begins no valid sequence
// stands for itself.
std::u32string code_points(std::string_view utf8);
