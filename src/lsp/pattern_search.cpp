// Pattern matching over one line, as sets of positions that a piece of the
// pattern can end at, walked left to right; no backtracking, so the work is
// bounded by the pattern's length times the line's.
#include "lsp/pattern_search.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "lsp/anywhere_match.h"
#include "lsp/source_text.h"

namespace {

// Positions in a line (0 to its length), ascending and without duplicates.
using Positions = std::vector<uint32_t>;

bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

bool at(std::string_view line, size_t pos, std::string_view text)
{
    return line.substr(std::min(pos, line.size()), text.size()) == text;
}

// Every position from which a run of blanks (maybe empty) reaches.
// Example: line "a  b", from {1} gives {1, 2, 3}.
Positions after_blanks(std::string_view line, const Positions& from)
{
    Positions out;
    for (uint32_t p : from) {
        if (!out.empty() && p <= out.back()) continue;
        out.push_back(p);
        while (p < line.size() && is_blank(line[p])) out.push_back(++p);
    }
    return out;
}

// After one piece of literal pattern text: '?' is any one character,
// "[ \t]@" any run of blanks, every other character itself.
Positions after_literal(std::string_view line, Positions from, std::string_view text)
{
    while (!text.empty() && !from.empty()) {
        if (text.substr(0, pattern_blanks.size()) == pattern_blanks) {
            from = after_blanks(line, from);
            text.remove_prefix(pattern_blanks.size());
            continue;
        }
        char want = text.front();
        text.remove_prefix(1);
        Positions next;
        for (uint32_t p : from) {
            if (p >= line.size()) continue;
            if (want == '?') next.push_back(p + static_cast<uint32_t>(std::max<size_t>(1, utf8_sequence_length(line, p))));
            else if (line[p] == want) next.push_back(p + 1);
        }
        from = std::move(next);
    }
    return from;
}

// Where a first word may begin: the start of the line, or right after the
// end of a block comment ("*/"), then after blanks.
Positions line_starts(std::string_view line)
{
    Positions starts{0};
    for (size_t i = 0; i + 1 < line.size(); ++i)
        if (line[i] == '*' && line[i + 1] == '/') starts.push_back(static_cast<uint32_t>(i + 2));
    return after_blanks(line, starts);
}

// After one or more separators, each a blank, a TAB or a block comment.
// Walked once from left to right: a comment opened at an active position
// ends at every later "*/" at least two characters on.
// Example: line "x /* c */y", from {1}: the blank gives 2, the comment
// opened at 2 closes at 7 and gives 9, so the result is {2, 9}.
Positions after_separators(std::string_view line, const Positions& from)
{
    std::vector<char> in(line.size() + 1, 0);
    std::vector<char> out(line.size() + 1, 0);
    for (uint32_t p : from) in[p] = 1;
    size_t open = SIZE_MAX;
    for (size_t p = 0; p <= line.size(); ++p) {
        if (open != SIZE_MAX && p >= open + 2 && at(line, p, "*/")) out[p + 2] = 1;
        if (!in[p] && !out[p]) continue;
        if (p < line.size() && is_blank(line[p])) out[p + 1] = 1;
        if (at(line, p, "/*")) open = std::min(open, p);
    }
    Positions result;
    for (size_t p = 0; p <= line.size(); ++p)
        if (out[p]) result.push_back(static_cast<uint32_t>(p));
    return result;
}

// After a first word that begins with STAT (any letter case) and the
// separators that follow it.  The word may end anywhere in its run of
// non-blanks, so that "static/* c */" ends the word before the comment.
Positions after_static_word(std::string_view line, const Positions& from)
{
    Positions ends;
    for (uint32_t p : from) {
        if (p + 4 > line.size() || !equal_nocase(line.substr(p, 4), "stat")) continue;
        size_t e = p + 4;
        for (;;) {
            if (ends.empty() || ends.back() < e) ends.push_back(static_cast<uint32_t>(e));
            if (e >= line.size() || is_blank(line[e])) break;
            ++e;
        }
    }
    return after_separators(line, ends);
}

// What may follow the name of a keyword definition or the PROC word.
bool ends_word(std::string_view line, size_t p, bool paren_ends)
{
    if (p == line.size() || at(line, p, "/*")) return true;
    char c = line[p];
    return is_blank(c) || c == '\r' || (paren_ends && c == '(');
}

// What may follow a C/C++ pattern: the characters the tool trimmed, then
// perhaps a block comment that runs to the end of the line.
bool ends_c_line(std::string_view line, size_t p)
{
    constexpr std::string_view trimmed = " \t*[]{}?\r";
    while (p < line.size() && trimmed.find(line[p]) != std::string_view::npos) ++p;
    return p == line.size() || at(line, p, "/*");
}

bool matches_first_words(const TagsRecord& record, std::string_view line)
{
    auto [left, right] = split_pattern(record.name, record.pattern);
    bool is_static = record.shape == TagShape::static_keyword;
    Positions from = line_starts(line);
    if (is_static) {
        left.remove_prefix(pattern_static_marker.size());
        from = after_static_word(line, from);
    } else if (record.shape == TagShape::assembler) {
        // An assembler name may stand after a STAT word too.
        Positions after_static = after_static_word(line, from);
        from.insert(from.end(), after_static.begin(), after_static.end());
        std::sort(from.begin(), from.end());
        from.erase(std::unique(from.begin(), from.end()), from.end());
    }
    from = after_literal(line, std::move(from), left);
    from = after_blanks(line, from);
    from = after_literal(line, std::move(from), right);
    bool paren_ends = record.shape != TagShape::assembler;
    return std::any_of(from.begin(), from.end(), [&](uint32_t p) { return ends_word(line, p, paren_ends); });
}

bool matches_c_line(std::string_view pattern, std::string_view line)
{
    Positions end = after_literal(line, Positions{0}, pattern);
    return std::any_of(end.begin(), end.end(), [&](uint32_t p) { return ends_c_line(line, p); });
}

// Both in UTF-8 here; taken as characters.
bool matches_anywhere(std::string_view pattern, std::string_view line)
{
    return pattern_occurs_in(code_points(pattern), code_points(line));
}

bool is_whole_word_at(std::string_view line, size_t at_offset, size_t length)
{
    bool starts = at_offset == 0 || !is_tag_name_char(line[at_offset - 1]);
    size_t end = at_offset + length;
    bool ends = end == line.size() || !is_tag_name_char(line[end]);
    return starts && ends;
}

size_t find_whole_word(std::string_view name, std::string_view line)
{
    for (size_t at_offset = line.find(name); at_offset != std::string_view::npos;
         at_offset = line.find(name, at_offset + 1))
        if (is_whole_word_at(line, at_offset, name.size())) return at_offset;
    return std::string_view::npos;
}

bool has_non_ascii(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool matches(const TagsRecord& record, std::string_view line)
{
    switch (record.shape) {
    case TagShape::file:
        return false;
    case TagShape::keyword:
    case TagShape::static_keyword:
    case TagShape::assembler:
        return line.find(record.name) != std::string_view::npos && matches_first_words(record, line);
    case TagShape::c_function:
        return matches_c_line(record.pattern, line);
    case TagShape::other:
        return matches_anywhere(record.pattern, line);
    }
    return false;
}

}  // namespace

// Text beyond ASCII is compared as characters, as an editor shows it: a
// line that is valid UTF-8 is taken as such and any other as Latin-1 (text
// in a DOS code page), and the pattern character by character the same
// way, so that its '?' stands for one character of the line.
bool pattern_matches_line(const TagsRecord& record, std::string_view line)
{
    if (line.size() > longest_matched_line || record.pattern.size() > longest_matched_line) return false;
    if (!has_non_ascii(line) && !has_non_ascii(record.pattern)) return matches(record, line);
    std::string pattern = chars_as_utf8(record.pattern);
    TagsRecord converted{record.name, record.file, pattern, record.shape};
    return matches(converted, line_as_utf8(line));
}

NameSpan find_name_on_line(std::string_view name, std::string_view line)
{
    if (name.empty()) return {0, 0};
    size_t at_offset = find_whole_word(name, line);
    if (at_offset == std::string_view::npos) at_offset = line.find(name);
    if (at_offset == std::string_view::npos) return {0, 0};
    return {at_offset, name.size()};
}

namespace {

// The number of line ends in text before offset.  Counted in blocks of
// 255 bytes into one byte: a block holds at most 255 line ends, so the
// byte cannot overflow, and the compiler sums a block with vector
// instructions, 16 or 32 bytes at a time, where a count in a size_t would
// widen every lane to 64 bits.  Example: a block "a\nbb\n" plus 250 more
// bytes without a line end sums to 2, added to the total as 2.
size_t line_ends_before(std::string_view text, size_t offset)
{
    constexpr size_t block = 255;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t count = 0;
    size_t i = 0;
    for (; i + block <= offset; i += block) {
        unsigned char in_block = 0;
        for (size_t k = 0; k < block; ++k) in_block = static_cast<unsigned char>(in_block + (bytes[i + k] == '\n'));
        count += in_block;
    }
    for (; i < offset; ++i) count += bytes[i] == '\n';
    return count;
}

// The line of text that begins at start, without its line end.
std::string_view line_at(std::string_view text, size_t start)
{
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

FoundLine line_numbered(std::string_view text, size_t start)
{
    return {line_ends_before(text, start), line_at(text, start)};
}

// The start of the first line that holds part (any line, for an empty
// part), is no longer than longest_matched_line and is taken by accept;
// npos when there is none.
template <class Accept>
size_t first_line_holding(std::string_view text, std::string_view part, Accept accept)
{
    for (size_t at = find_bytes(text, part, 0); at != std::string_view::npos && at < text.size();) {
        // The line end before the occurrence; for an empty part, at is a
        // line's start and may itself be the end of an empty line.
        size_t newline = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
        size_t start = newline == std::string_view::npos ? 0 : newline + 1;
        std::string_view line = line_at(text, start);
        if (line.size() <= longest_matched_line && accept(line)) return start;
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;
        at = find_bytes(text, part, end + 1);
    }
    return std::string_view::npos;
}

// The longest run of the pattern that is plain ASCII text, without '?' or
// "[ \t]@": every line the pattern describes holds it.
std::string_view longest_literal_run(std::string_view pattern)
{
    std::string_view longest;
    size_t run_start = 0;
    for (size_t i = 0; i <= pattern.size();) {
        bool at_blanks = pattern.substr(i, pattern_blanks.size()) == pattern_blanks;
        bool ends_run = i == pattern.size() || at_blanks || pattern[i] == '?' || static_cast<unsigned char>(pattern[i]) >= 0x80;
        if (!ends_run) {
            ++i;
            continue;
        }
        if (i - run_start > longest.size()) longest = pattern.substr(run_start, i - run_start);
        i += at_blanks ? pattern_blanks.size() : 1;
        run_start = i;
    }
    return longest;
}

// A pattern of no shape the tool writes may describe any line, one without
// the name too; the lines tried are those that hold its longest plain run.
FoundLine find_other_record_line(const TagsRecord& record, std::string_view text)
{
    size_t start = first_line_holding(text, longest_literal_run(record.pattern),
                                      [&](std::string_view line) { return pattern_matches_line(record, line); });
    if (start == std::string_view::npos)
        start = first_line_holding(text, record.name, [&](std::string_view line) {
            return find_whole_word(record.name, line) != std::string_view::npos;
        });
    return line_numbered(text, start == std::string_view::npos ? 0 : start);
}


}  // namespace

FoundLine find_record_line_in_text(const TagsRecord& record, std::string_view text)
{
    if (record.shape == TagShape::file || record.name.empty()) return line_numbered(text, 0);
    if (record.shape == TagShape::other) return find_other_record_line(record, text);
    size_t fallback = std::string_view::npos;
    for (size_t at = find_bytes(text, record.name, 0); at != std::string_view::npos;) {
        size_t start = text.rfind('\n', at);
        start = start == std::string_view::npos ? 0 : start + 1;
        size_t end = text.find('\n', at);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() <= longest_matched_line) {
            if (pattern_matches_line(record, line)) return line_numbered(text, start);
            if (fallback == std::string_view::npos && find_whole_word(record.name, line) != std::string_view::npos)
                fallback = start;
        }
        if (end == std::string_view::npos) break;
        at = find_bytes(text, record.name, end);
    }
    return line_numbered(text, fallback == std::string_view::npos ? 0 : fallback);
}
