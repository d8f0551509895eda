// Pattern matching over one line, as sets of positions that a piece of the
// pattern can end at, walked left to right; no backtracking, so the work is
// bounded by the pattern's length times the line's.
#include "lsp/pattern_search.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "lsp/address_search.h"
#include "lsp/anywhere_match.h"
#include "lsp/line_ends.h"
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

// Every position from which separators reach, at least one of them a
// block comment: where the tool blanked a comment, the line holds it.
// Walked once from left to right as in after_separators, each position
// marked by whether a comment was passed on the way to it.
// Example: line "/*s*/ int", from {0}: the comment ends at 5, the blank
// gives 6, so the result is {5, 6}.
Positions after_commented_separators(std::string_view line, const Positions& from)
{
    std::vector<char> plain(line.size() + 1, 0);      // reached over blanks only
    std::vector<char> commented(line.size() + 1, 0);  // reached past a comment
    for (uint32_t p : from) plain[p] = 1;
    size_t open = SIZE_MAX;
    for (size_t p = 0; p <= line.size(); ++p) {
        if (open != SIZE_MAX && p >= open + 2 && at(line, p, "*/")) commented[p + 2] = 1;
        if (!plain[p] && !commented[p]) continue;
        if (p < line.size() && is_blank(line[p])) {
            plain[p + 1] |= plain[p];
            commented[p + 1] |= commented[p];
        }
        if (at(line, p, "/*")) open = std::min(open, p);
    }
    Positions result;
    for (size_t p = 0; p <= line.size(); ++p)
        if (commented[p]) result.push_back(static_cast<uint32_t>(p));
    return result;
}

Positions merged(Positions a, const Positions& b)
{
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

// A blanked comment is at least "/**/" long, so shorter runs of blanks in
// a pattern are blanks of the line.
constexpr size_t shortest_blanked_comment = 4;
// A definition's line holds few comments; past this many runs that may be
// one, runs are taken as written, so that a hostile pattern costs a few
// passes over the line and not one per blank.
constexpr int most_commented_runs = 8;

// A C/C++ pattern, its runs of blanks taken either as written or, on a
// line that holds a block comment, as blanks and comments of any length:
// the tool writes a comment before the name as blanks, so that
// "/*static*/ int f(void)" has the pattern "           int f(void)".
bool matches_c_line(std::string_view pattern, std::string_view line)
{
    // A pattern that holds the blanks' own notation is taken as written.
    bool has_comment = line.find("/*") != std::string_view::npos &&
                       pattern.find(pattern_blanks) == std::string_view::npos;
    std::string comment_run(shortest_blanked_comment, ' ');
    Positions from{0};
    for (int runs = 0; !pattern.empty() && !from.empty(); ++runs) {
        size_t run = has_comment && runs < most_commented_runs ? pattern.find(comment_run) : std::string_view::npos;
        from = after_literal(line, std::move(from), pattern.substr(0, run));
        if (run == std::string_view::npos) break;
        size_t run_end = pattern.find_first_not_of(' ', run);
        if (run_end == std::string_view::npos) run_end = pattern.size();
        Positions as_written = after_literal(line, from, pattern.substr(run, run_end - run));
        from = merged(std::move(as_written), after_commented_separators(line, from));
        pattern.remove_prefix(run_end);
    }
    return std::any_of(from.begin(), from.end(), [&](uint32_t p) { return ends_c_line(line, p); });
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
    case TagShape::search_line:
        return search_line_matches(record, line);
    case TagShape::line_number:
        return false;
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
    TagsRecord converted = record;
    converted.pattern = pattern;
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

// The line of text that begins at start, without its line end.
std::string_view line_at(std::string_view text, size_t start)
{
    return text.substr(start, find_line_end(text, start) - start);
}


// The start of the first line that holds part (any line, for an empty
// part), is no longer than longest_matched_line and is taken by accept;
// npos when there is none.
template <class Accept>
size_t first_line_holding(std::string_view text, std::string_view part, Accept accept)
{
    for (size_t at = find_bytes(text, part, 0); at != std::string_view::npos && at < text.size();) {
        // For an empty part, at is a line's start and may itself be the end
        // of an empty line.
        LineBounds bounds = line_holding(text, at);
        std::string_view line = text.substr(bounds.start, bounds.end - bounds.start);
        if (line.size() <= longest_matched_line && accept(line)) return bounds.start;
        if (bounds.next >= text.size()) break;
        at = find_bytes(text, part, bounds.next);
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
    return line_starting_at(text, start == std::string_view::npos ? 0 : start);
}


}  // namespace

FoundLine line_starting_at(std::string_view text, size_t start)
{
    return {line_ends_before(text, start), line_at(text, start)};
}

FoundLine find_record_line_in_text(const TagsRecord& record, std::string_view text)
{
    if (record.shape == TagShape::file || record.name.empty()) return line_starting_at(text, 0);
    if (record.shape == TagShape::other) return find_other_record_line(record, text);
    if (is_address_shape(record.shape)) return find_address_line(record, text);
    size_t fallback = std::string_view::npos;
    for (size_t at = find_bytes(text, record.name, 0); at != std::string_view::npos;) {
        LineBounds bounds = line_holding(text, at);
        std::string_view line = text.substr(bounds.start, bounds.end - bounds.start);
        if (line.size() <= longest_matched_line) {
            if (pattern_matches_line(record, line)) return line_starting_at(text, bounds.start);
            if (fallback == std::string_view::npos && find_whole_word(record.name, line) != std::string_view::npos)
                fallback = bounds.start;
        }
        if (bounds.next >= text.size()) break;
        at = find_bytes(text, record.name, bounds.next);
    }
    return line_starting_at(text, fallback == std::string_view::npos ? 0 : fallback);
}
