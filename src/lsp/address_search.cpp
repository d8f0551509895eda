// The lines of search patterns and line numbers, the addresses of the
// extended tags format.
#include "lsp/address_search.h"

#include <algorithm>

#include "lsp/line_ends.h"
#include "lsp/source_text.h"

namespace {

// The start of the 0-based line number in text; the start of the last line
// when the text has fewer.
size_t start_of_line(std::string_view text, size_t number)
{
    size_t start = 0;
    for (size_t line = 0; line < number; ++line) {
        size_t next = line_holding(text, start).next;
        if (next >= text.size()) break;
        start = next;
    }
    return start;
}

std::string_view line_at(std::string_view text, size_t start)
{
    return text.substr(start, find_line_end(text, start) - start);
}

bool is_whole_word_at(std::string_view line, size_t at, size_t length)
{
    bool starts = at == 0 || !is_tag_name_char(line[at - 1]);
    size_t end = at + length;
    return starts && (end == line.size() || !is_tag_name_char(line[end]));
}

bool holds_whole_word(std::string_view line, std::string_view name)
{
    for (size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1))
        if (is_whole_word_at(line, at, name.size())) return true;
    return false;
}

// The lines a search may fit: each line that holds the pattern's text, or
// when that has bytes beyond ASCII (a source in a DOS code page whose open
// document the editor sent as UTF-8) each line that holds the name; in
// order, each once.
template <class Visit>
void each_candidate_line(const TagsRecord& record, std::string_view text, Visit visit)
{
    std::string body = unescaped_pattern(record.pattern);
    bool plain = std::none_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    std::string_view part = plain ? std::string_view(body) : record.name;
    for (size_t at = find_bytes(text, part, 0); at != std::string_view::npos && at < text.size();) {
        LineBounds bounds = line_holding(text, at);
        if (!visit(bounds.start, text.substr(bounds.start, bounds.end - bounds.start))) return;
        if (bounds.next >= text.size()) return;
        at = find_bytes(text, part, bounds.next);
    }
}

}  // namespace

bool is_address_shape(TagShape shape)
{
    return shape == TagShape::search_line || shape == TagShape::line_number;
}

std::string unescaped_pattern(std::string_view pattern)
{
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
        out += pattern[i];
    }
    return out;
}

bool search_line_matches(const TagsRecord& record, std::string_view line)
{
    std::string body = unescaped_pattern(record.pattern);
    if (record.starts_line && record.ends_line) return line == body;
    if (record.starts_line) return line.substr(0, body.size()) == body;
    if (record.ends_line) return line.size() >= body.size() && line.substr(line.size() - body.size()) == body;
    return line.find(body) != std::string_view::npos;
}

FoundLine find_address_line(const TagsRecord& record, std::string_view text)
{
    size_t numbered = record.line > 0 ? start_of_line(text, record.line - 1) : std::string_view::npos;
    if (record.shape == TagShape::line_number) return line_starting_at(text, numbered);
    if (numbered != std::string_view::npos && pattern_matches_line(record, line_at(text, numbered)))
        return line_starting_at(text, numbered);
    size_t found = std::string_view::npos;
    each_candidate_line(record, text, [&](size_t start, std::string_view line) {
        if (line.size() > longest_matched_line || !pattern_matches_line(record, line)) return true;
        found = start;
        return record.search_backward;
    });
    if (found == std::string_view::npos) found = numbered;
    if (found == std::string_view::npos) {
        for (size_t at = find_bytes(text, record.name, 0); at != std::string_view::npos;) {
            LineBounds bounds = line_holding(text, at);
            std::string_view line = text.substr(bounds.start, bounds.end - bounds.start);
            if (line.size() <= longest_matched_line && holds_whole_word(line, record.name)) {
                found = bounds.start;
                break;
            }
            if (bounds.next >= text.size()) break;
            at = find_bytes(text, record.name, bounds.next);
        }
    }
    return line_starting_at(text, found == std::string_view::npos ? 0 : found);
}
