// Finds the line that an address of another tool's tags file describes: a
// search pattern of the line itself, a line number, or both.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/pattern_search.h"
#include "tagsfile/tags_reader.h"

// True for the shapes of those addresses.
bool is_address_shape(TagShape shape);

// A search pattern's text with its escapes taken out: "\/" is '/', "\\"
// is '\', and a backslash before any other character stands for that
// character.
std::string unescaped_pattern(std::string_view pattern);

// True when the search pattern describes this line (without its line
// end): the line is the pattern's text, begins with it (no '$': the tool
// that wrote it cut a long line short), ends with it (no '^') or holds it.
bool search_line_matches(const TagsRecord& record, std::string_view line);

// The 0-based line an address describes in a text.  A line number alone
// is that line (the last one when the text is shorter).  A search is the
// first line it fits, or for a backward search (?...?) the last one; with
// a line number before it, that line when the search fits it.  When the
// search fits no line (the file changed since the tags file was made), the
// line of the number if there is one, else the first line that holds the
// name as a whole word, else the first line.
FoundLine find_address_line(const TagsRecord& record, std::string_view text);
