// The record's line found by trying every line in turn.
#include "reference_line_search.h"

#include <algorithm>

#include "lsp/address_search.h"
#include "lsp/pattern_search.h"

namespace {

// The name stands in the line with no name character just before or after it.
bool holds_whole_word(std::string_view line, std::string_view name)
{
    for (size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
        size_t end = at + name.size();
        bool starts = at == 0 || !is_tag_name_char(line[at - 1]);
        bool ends = end == line.size() || !is_tag_name_char(line[end]);
        if (starts && ends) return true;
    }
    return false;
}

// An address of the extended format: a line number alone, or the first
// line a search fits (the last, searching backward), that of its line
// number first.
size_t reference_address_line(const TagsRecord& record, const std::vector<std::string_view>& lines)
{
    if (lines.empty()) return 0;
    size_t numbered = record.line > 0 ? std::min<size_t>(record.line - 1, lines.size() - 1) : std::string_view::npos;
    if (record.shape == TagShape::line_number) return numbered;
    if (numbered != std::string_view::npos && pattern_matches_line(record, lines[numbered])) return numbered;
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!pattern_matches_line(record, lines[i])) continue;
        found = i;
        if (!record.search_backward) break;
    }
    if (found != std::string_view::npos) return found;
    if (numbered != std::string_view::npos) return numbered;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() <= longest_matched_line && holds_whole_word(lines[i], record.name)) return i;
    return 0;
}

}  // namespace

size_t reference_record_line(const TagsRecord& record, const std::vector<std::string_view>& lines)
{
    if (record.shape == TagShape::file) return 0;
    if (is_address_shape(record.shape)) return reference_address_line(record, lines);
    for (size_t i = 0; i < lines.size(); ++i)
        if (pattern_matches_line(record, lines[i])) return i;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() <= longest_matched_line && holds_whole_word(lines[i], record.name)) return i;
    return 0;
}
