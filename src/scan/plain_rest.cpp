// The checks of the rest of a line that the plain-line walk makes when an
// event of a window may change the walk's state.
#include "scan/plain_rest.h"

#include "scan/char_tests.h"
#include "scan/vocabulary.h"

#if BRAMBLEX_LINE_MASKS

namespace {

// Counts the braces of the line at at.line_start in order; false when the
// depth would reach 0, where a '(' starts to count.
bool count_braces(WalkPosition& at, uint64_t opens, uint64_t closes)
{
    uint16_t depth = static_cast<uint16_t>(at.depth + at.open_delta);
    for (uint64_t braces = opens | closes; braces; braces &= braces - 1) {
        uint64_t bit = braces & -braces;
        depth = static_cast<uint16_t>(depth + ((opens & bit) ? 1 : -1));
        if (depth == 0) return false;
    }
    at.open_delta = static_cast<int16_t>(static_cast<uint16_t>(depth - at.depth));
    return true;
}

// The line feed that ends a line whose rest, from the window at from on,
// matters only for its hard bytes (its words follow a comment word), when
// no hard byte comes before it: no_byte when one does, the text ends first
// or the line is too long for the walk.
[[gnu::target("avx2,bmi,bmi2")]] size_t end_of_unread_rest(const char* text, size_t len, size_t from,
                                                      const WalkPosition& at, const MaskRules& rules)
{
    for (size_t pos = from; pos < len; pos += window_bytes) {
        WindowMasks rest = classify_window(text + pos, rules);
        uint64_t valid = valid_from(pos, len);
        uint64_t ends = rest.line_end & valid;
        int end = ends ? __builtin_ctzll(ends) : 64;
        if (rest.hard & valid & bits_below(end + 1)) return no_byte;
        if (ends) {
            size_t line_end = pos + static_cast<size_t>(end);
            return too_long(at, line_end) ? no_byte : line_end;
        }
        if (too_long(at, pos + window_bytes)) return no_byte;
    }
    return no_byte;
}

}  // namespace

constexpr MaskRules pending_rules{pending_specials, semicolon, false, false};

[[gnu::target("avx2,bmi,bmi2")]] size_t paren_at_file_level(const char* text, size_t len, size_t line_start,
                                                       size_t paren)
{
    if (paren == line_start || !is_ident_char(text[paren - 1])) return 0;
    WindowMasks rest = classify_window(text + paren + 1, pending_rules);
    uint64_t ends = rest.line_end & valid_from(paren + 1, len);
    uint64_t before_end = ends ? bits_below(__builtin_ctzll(ends)) : ~uint64_t{0};
    uint64_t actors = rest.special & before_end;
    if (!ends || !actors) return no_byte;
    int first = __builtin_ctzll(actors);
    char c = text[paren + 1 + static_cast<size_t>(first)];
    if ((c != semicolon && c != hash_sign) || (rest.comment_open & bits_below(first))) return no_byte;
    return paren + 1 + static_cast<size_t>(first);
}

[[gnu::target("avx2,bmi,bmi2")]] Walked comment_mark(const char* text, size_t len, size_t pos, int mark_bit,
                                                WalkPosition at, const WalkState& state, uint64_t first_bytes,
                                                bool counts, const MaskRules& rules)
{
    size_t mark = pos + static_cast<size_t>(mark_bit);
    WindowMasks rest = classify_window(text + mark, rules);
    // The window from the mark may not reach the line's end (end 64): only
    // a comment word after the comment then lets the walk go on, past the
    // rest of the line, which no rule reads.  Where the walk cannot go on,
    // the full rules take the line in the state it began in: inside a
    // comment its "*/" is theirs to find.
    uint64_t ends = rest.line_end & valid_from(mark, len);
    int end = ends ? __builtin_ctzll(ends) : 64;
    size_t line_end = mark + static_cast<size_t>(end);
    if ((ends && too_long(at, line_end)) || (rest.hard & bits_below(end + 1))) return stop_at(at, state.in_comment);
    auto after_comment_word = [&] {
        if (!ends) line_end = end_of_unread_rest(text, len, mark + window_bytes, at, rules);
        return line_end == no_byte ? stop_at(at, state.in_comment) : resume_after(at, line_end, false);
    };

    if (state.in_comment) {
        // "*/": the line is plain when no word follows the comment, or a
        // comment word.
        uint64_t words = ~rest.delimiter & bits_from_to(2, end - 1);
        if (ends && !words) return resume_after(at, line_end, false);
        if (!words || !is_comment_word(text + mark + __builtin_ctzll(words))) return stop_at(at, true);
        return after_comment_word();
    }
    uint64_t closes = rest.comment_close & bits_from_to(1, end - 1);
    // No "*/" on the line: it is cut at the "/*" and a block comment begins.
    // What came before the mark has been walked already.
    if (!closes) return ends ? resume_after(at, line_end, true) : stop_at(at, false);

    // The comment is blanked; the words after it are walked here.
    uint64_t after = bits_from_to(__builtin_ctzll(closes) + 2, end - 1);
    bool has_word = at.line_start >= pos
                        ? (first_bytes & bits_from_to(static_cast<int>(at.line_start - pos), mark_bit - 1)) != 0
                        : at.open_first != no_byte || (first_bytes & bits_below(mark_bit)) != 0;
    if (!has_word) {
        // The line's first word would follow the comment; a comment word
        // keeps every rule from acting on the line (a second "/*" on the
        // line is text): "/*/*/" leaves the word "*/".
        uint64_t words = ~rest.delimiter & after;
        if (ends && !words) return resume_after(at, line_end, false);
        if (!words || !is_comment_word(text + mark + __builtin_ctzll(words))) return stop_at(at, false);
        return after_comment_word();
    }
    if (!ends || (rest.special & after)) return stop_at(at, false);
    if (rules.braces && counts && !count_braces(at, rest.open_brace & after, rest.close_brace & after))
        return stop_at(at, false);
    return resume_after(at, line_end, false);
}

MaskRules full_rules(WalkKind kind, bool at_file_level, const NibbleSet& specials)
{
    switch (kind) {
    case WalkKind::comment: return MaskRules{specials, '\0', false, false};
    case WalkKind::code: return MaskRules{specials, '\0', false, true};
    case WalkKind::c_code:
        // At file level the braces and '(' after a comment are left to the
        // full rules; in a body the braces are counted.
        if (at_file_level) return MaskRules{file_level_specials, '\0', false, true};
        return MaskRules{specials, '\0', true, true};
    case WalkKind::pending: return MaskRules{specials, semicolon, false, true};
    }
    return MaskRules{specials, '\0', false, true};
}

#endif
