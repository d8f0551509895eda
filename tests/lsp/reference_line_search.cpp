// The record's line found by trying every line in turn.
#include "reference_line_search.h"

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

}  // namespace

size_t reference_record_line(const TagsRecord& record, const std::vector<std::string_view>& lines)
{
    if (record.shape == TagShape::file) return 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (pattern_matches_line(record, lines[i])) return i;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size() <= longest_matched_line && holds_whole_word(lines[i], record.name)) return i;
    return 0;
}
