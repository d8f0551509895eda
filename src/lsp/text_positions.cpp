// Walks over line ends to turn byte offsets into positions and back.
#include "lsp/text_positions.h"

#include "lsp/source_text.h"

namespace {

bool is_line_end(char c)
{
    return c == '\n' || c == '\r';
}

// The offset just past the line end at offset at (CR LF taken as one).
size_t past_line_end(std::string_view text, size_t at)
{
    // The caller passes the offset of a line end, not of the text's end, since text[at] is read
    // unchecked.
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
    return at + 1;
}

size_t end_of_line(std::string_view text, size_t from)
{
    while (from < text.size() && !is_line_end(text[from])) ++from;
    return from;
}

}  // namespace

std::optional<size_t> offset_of_position(std::string_view text, size_t line, size_t column)
{
    size_t start = 0;
    for (size_t number = 0; number < line; ++number) {
        size_t end = end_of_line(text, start);
        if (end == text.size()) return std::nullopt;
        start = past_line_end(text, end);
    }
    std::string_view line_text = text.substr(start, end_of_line(text, start) - start);
    return start + byte_offset_of_column(line_text, column);
}

LineSpan line_around(std::string_view text, size_t offset)
{
    size_t start = offset;
    while (start > 0 && !is_line_end(text[start - 1])) --start;
    return {start, end_of_line(text, offset)};
}

std::vector<Place> places_of_offsets(std::string_view text, const std::vector<size_t>& offsets, size_t length)
{
    std::vector<Place> places;
    places.reserve(offsets.size());
    size_t line = 0;
    size_t line_start = 0;
    size_t line_end = end_of_line(text, 0);
    for (size_t offset : offsets) {
        while (offset > line_end && line_end < text.size()) {
            line_start = past_line_end(text, line_end);
            line_end = end_of_line(text, line_start);
            ++line;
        }
        std::string_view line_text = text.substr(line_start, line_end - line_start);
        Place place;
        place.line = static_cast<uint32_t>(line);
        place.start = static_cast<uint32_t>(utf16_column(line_text, offset - line_start));
        // A place lies on one line, so a name that would run over the line end is cut there.
        place.end = static_cast<uint32_t>(utf16_column(line_text, std::min(offset + length, line_end) - line_start));
        places.push_back(place);
    }
    return places;
}

std::optional<ByteSpan> name_at_position(std::string_view text, size_t line, size_t column, Language language)
{
    std::optional<size_t> offset = offset_of_position(text, line, column);
    if (!offset) return std::nullopt;
    return word_around(text, *offset, language);
}
