// Positions of the protocol (a line and a column in UTF-16 units) and byte
// offsets into a document's text, both ways.  Lines end at LF, CR LF or a
// lone CR, as the protocol counts them.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "lsp/tags_set.h"
#include "lsp/word_rules.h"

// The byte offset of a position; a column past its line's end is the line
// end, a line past the last is nothing.
std::optional<size_t> offset_of_position(std::string_view text, size_t line, size_t column);

// The line that holds the byte at offset: its start and its end (before
// the line end).
struct LineSpan {
    size_t start = 0;
    size_t end = 0;
};
LineSpan line_around(std::string_view text, size_t offset);

// The places of names of length bytes at the given offsets (in order),
// found by one walk over the text.
std::vector<Place> places_of_offsets(std::string_view text, const std::vector<size_t>& offsets, size_t length);

// The name under a position (or the one that ends right before it) by the
// word rules of the document's language.
std::optional<ByteSpan> name_at_position(std::string_view text, size_t line, size_t column, Language language);
