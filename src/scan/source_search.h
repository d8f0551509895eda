// The scanner's byte searches over a line: the characters the C/C++
// detector reacts to, braces, comment marks, and the reader's line-end
// search that also notes what the line holds.
#pragma once

#include <cstddef>

// The first byte among len bytes at start that is one of ( { } ; #, the
// characters the C/C++ detector reacts to, or nullptr.
const char* find_c_detector_char(const char* start, size_t len);

// The first '{' or '}' among len bytes at start, or nullptr.
const char* find_brace(const char* start, size_t len);

// The first position among len bytes at start where first is followed by
// second (both within the len bytes), or nullptr.
const char* find_byte_pair(const char* start, size_t len, char first, char second);

// What a line holds: a combination of these bits.
constexpr unsigned line_mark_slash = 1;     // a '/', which every comment mark holds
constexpr unsigned line_mark_brace = 2;     // a '{' or a '}'
constexpr unsigned line_mark_detector = 4;  // one of ( { } ; #

// find_line_special (platform/byte_search.h) that also adds to marks the
// line_mark bits of the bytes before the byte it finds (of all len bytes
// when it finds none).
const char* find_line_special_marking(const char* start, size_t len, unsigned& marks);
