// Lines as the protocol counts them: a line ends at LF, at CR LF, and at a
// CR alone, so "a\r\r\nb" is three lines ("a", "" and "b") and "a\rb" two.
// Every line number and column the server reads or answers is of lines cut
// so, whatever the text holds.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// One line of a text: its bytes run from start to end (without the line
// end), and the next line starts at next (text.size() after the last).
struct LineBounds {
    size_t start;
    size_t end;
    size_t next;
};

// The line that holds offset at (at <= text.size()).
LineBounds line_holding(std::string_view text, size_t at);

// The offset of the first line end at or after from; text.size() when none.
size_t find_line_end(std::string_view text, size_t from);

// The lines of a text, without their line ends.  A text that ends in a
// line end has no empty line after it; an empty text has no line.
std::vector<std::string_view> split_lines(std::string_view text);

// The number of line ends in text before offset, where offset is the start
// of a line (so a CR right before it is never half of a CR LF).
size_t line_ends_before(std::string_view text, size_t offset);
