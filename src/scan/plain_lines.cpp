// The plain-line skipper: which lines may matter in each state of a file's
// scan, and the walk over the window masks that passes over the others.
//
// A line can be left to the skipper only when the line rules would leave
// it without any effect: no record, no change of the comment state, the
// file's tagged state or the C/C++ detector's state, or one that the
// skipper makes itself in the very same way.  Every line that holds one of
// these, in the present state, is looked at more closely:
// - a NUL or Ctrl-Z byte, or a CR that is not part of a CR LF line end
//   (the full rules take the line);
// - outside a block comment: a first word beginning with PROC, FUNC, STAT,
//   SUB (or RETU or QUIT while the file has no record), or a second word
//   beginning with PROC (an assembler definition), in any letter case (the
//   full rules take the line); and "/*";
// - inside a block comment, "*/" (nothing else there can matter);
// - with C/C++ parsing on: at depth 0 with nothing pending, any of ( { };
//   with a name pending, any of { } ; # (the full rules take the line).
// The skipper itself follows a block comment that opens, closes, or opens
// and closes on one line, when what stays of the line is plain.  Inside a
// body with nothing pending it counts the braces of a line, as long as the
// depth stays off 0 (where a '(' would start to count); the brace that
// brings it to 0, and a brace at file level, change the walk's state when
// the rest of the line is plain at the new depth.  At file level a '('
// counts for nothing when no name stands before it or the line's first word
// is a comment word, and a prototype's pending name is discarded by the
// same line's ';' or '#'.
// Lines longer than one line read, and a last line without its line feed,
// are left to the full rules, which read them piece by piece.
#include "scan/plain_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "scan/char_tests.h"
#include "scan/line_masks.h"
#include "scan/scan_context.h"
#include "scan/tokenizer.h"

#if BRAMBLEX_LINE_MASKS

bool line_masks_supported()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}

bool plain_line_skipping_supported()
{
    return line_masks_supported();
}

namespace {

constexpr NibbleSet file_level_specials = make_nibble_set("\0\x1A{}(");
constexpr NibbleSet pending_specials = make_nibble_set("\0\x1A{}#");
constexpr NibbleSet text_end_specials = make_nibble_set("\0\x1A");
constexpr NibbleSet untagged_initials = make_nibble_set("pfsrq");
constexpr NibbleSet tagged_initials = make_nibble_set("pfs");
constexpr NibbleSet no_initials = make_nibble_set("");

// Four letters folded to lower case as one little-endian word.
constexpr uint32_t folded_word(const char (&w)[5])
{
    return static_cast<uint32_t>(w[0]) | static_cast<uint32_t>(w[1]) << 8 |
           static_cast<uint32_t>(w[2]) << 16 | static_cast<uint32_t>(w[3]) << 24;
}

// The list word (first four letters, folded) that begins with each letter,
// found by the letter's low five bits: p, f, s, and while the file has no
// record r and q.  SUB, which shares its initial with STAT, is apart.
struct ListWordTable {
    uint32_t word[32];
};

constexpr ListWordTable make_list_word_table(bool tagged)
{
    ListWordTable table{};
    for (const char* w : {"proc", "func", "stat", "retu", "quit"}) {
        if (tagged && (w[0] == 'r' || w[0] == 'q')) continue;
        table.word[w[0] & 31] = folded_word({w[0], w[1], w[2], w[3], '\0'});
    }
    return table;
}

constexpr ListWordTable list_words[2] = {make_list_word_table(false), make_list_word_table(true)};
constexpr uint32_t sub_word = folded_word("sub ") & 0xFFFFFF;

// Whether the word starting at text may be one of the scanner's list words,
// or the static prefix: its first four letters (three for SUB) decide.
bool may_begin_list_word(const char* text, bool tagged)
{
    uint32_t word;
    memcpy(&word, text, sizeof word);
    word |= 0x20202020;
    unsigned listed = static_cast<unsigned>(word == list_words[tagged ? 1 : 0].word[word & 31]);
    return (listed | static_cast<unsigned>((word & 0xFFFFFF) == sub_word)) != 0;
}

bool is_word_delimiter(char c)
{
    return word_delimiters.is_delimiter[static_cast<unsigned char>(c)];
}

// The start of the word after the one at p, or the line feed that ends the
// line first, or len.
size_t next_word(const char* text, size_t len, size_t p)
{
    while (p < len && !is_word_delimiter(text[p])) ++p;
    while (p < len && is_word_delimiter(text[p]) && text[p] != '\n') ++p;
    return p;
}

// Whether a line whose first word, at first, begins with STAT is plain as
// far as the static prefix goes: the word after it is no list word, the
// word after that does not begin with PROC, and no "/*" can blank a word
// into place.  The rest of the line is walked like any other.
bool static_prefix_is_plain(const char* text, size_t len, size_t first, bool tagged)
{
    uint32_t word;
    memcpy(&word, text + first, sizeof word);
    if ((word | 0x20202020) != folded_word("stat")) return false;
    size_t second = next_word(text, len, first);
    if (second >= len) return false;
    if (text[second] != '\n') {
        if (may_begin_list_word(text + second, tagged)) return false;
        size_t third = next_word(text, len, second);
        if (third >= len) return false;
        memcpy(&word, text + third, sizeof word);
        if (text[third] != '\n' && (word | 0x20202020) == folded_word("proc")) return false;
    }
    const char* end = static_cast<const char*>(memchr(text + first, '\n', len - first));
    if (!end) return false;
    for (const char* p = text + first; p + 1 < end; ++p)
        if (p[0] == '/' && p[1] == '*') return false;
    return true;
}

// What the walk knows of the file when it starts.
struct WalkState {
    bool in_comment = false;
    bool tagged = false;
    bool pending = false;
    uint16_t depth = 0;  // the detector's brace depth, wrapping like it
};

uint64_t bits_below(int n)
{
    return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
}

// Bits first to last, both included.
uint64_t bits_from_to(int first, int last)
{
    return bits_below(last + 1) & ~bits_below(first);
}

// How a walk ended: at the start of a line for the full rules, or at the
// start of a line after which the walk goes on in a new state.
struct Walked {
    size_t taken = 0;
    uint16_t depth = 0;
    bool resume = false;
    bool in_comment = false;
};

constexpr size_t no_byte = ~size_t{0};

// Where a walk stands: the line it is in and what that line holds so far.
struct WalkPosition {
    size_t line_start = 0;       // every byte before it belongs to a line taken
    uint16_t depth = 0;          // the depth after the lines taken
    int open_delta = 0;          // the counted braces of the line at line_start
    size_t open_first = no_byte;  // where its first word begins, when seen before the window
};

Walked stop_at(const WalkPosition& at, bool in_comment)
{
    return Walked{at.line_start, at.depth, false, in_comment};
}

Walked resume_after(const WalkPosition& at, size_t line_end, bool in_comment)
{
    return Walked{line_end + 1, static_cast<uint16_t>(at.depth + at.open_delta), true, in_comment};
}

bool too_long(const WalkPosition& at, size_t line_end)
{
    return line_end - at.line_start + 1 > line_read_limit;
}

size_t first_byte_in(size_t pos, uint64_t first_bytes)
{
    return first_bytes ? pos + static_cast<size_t>(__builtin_ctzll(first_bytes)) : no_byte;
}

// Where the first word of the line at at.line_start begins, given the first
// bytes of the window at pos up to a byte of that line that is no delimiter.
size_t first_word_of_line(const WalkPosition& at, size_t pos, uint64_t first_bytes)
{
    if (at.line_start >= pos) first_bytes &= ~bits_below(static_cast<int>(at.line_start - pos));
    else if (at.open_first != no_byte) return at.open_first;
    return first_byte_in(pos, first_bytes);
}

uint64_t valid_from(size_t pos, size_t len)
{
    return bits_below(static_cast<int>(std::min<size_t>(len - pos, 64)));
}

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

// The list-word initials at first bytes that begin a list word.
uint64_t list_word_hits(const char* window, uint64_t candidates, bool tagged)
{
    uint64_t hits = 0;
    for (; candidates; candidates &= candidates - 1) {
        int at = __builtin_ctzll(candidates);
        hits |= static_cast<uint64_t>(may_begin_list_word(window + at, tagged)) << at;
    }
    return hits;
}

// The second words that begin with "proc" in any letter case.
uint64_t proc_hits(const char* window, uint64_t candidates)
{
    uint64_t hits = 0;
    for (; candidates; candidates &= candidates - 1) {
        int at = __builtin_ctzll(candidates);
        uint32_t word;
        memcpy(&word, window + at, sizeof word);
        hits |= static_cast<uint64_t>((word | 0x20202020) == folded_word("proc")) << at;
    }
    return hits;
}

// Whether the word at text begins with '*', ';' or "//": such a line never
// reaches the C/C++ detector.
bool is_comment_word(const char* text)
{
    return text[0] == '*' || text[0] == ';' || (text[0] == '/' && text[1] == '/');
}

constexpr MaskRules pending_rules{pending_specials, ';', false, false};

// A '(' at file level, at position paren of a line that reaches the
// detector: a name before it becomes pending, which the line must discard
// again with a ';' or '#' before any brace, comment or line end.  Returns
// where the name is discarded, 0 when no name becomes pending, or no_byte
// when the line is left to the full rules.
[[gnu::target("avx2,bmi")]] size_t paren_at_file_level(const char* text, size_t len, size_t line_start,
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
    if ((c != ';' && c != '#') || (rest.comment_open & bits_below(first))) return no_byte;
    return paren + 1 + static_cast<size_t>(first);
}

// The rules of the rest of a line after a brace where the depth changes
// between 0 and another value: the bytes that act at file level.
constexpr MaskRules file_level_rules{file_level_specials, '\0', false, true};

// A brace at position brace after which the depth is at.depth +
// at.open_delta, where the walk's rules change: the '}' that closes a body,
// or a brace at file level.  The rest of the line is followed brace by
// brace; it is taken when nothing in it can act but braces, and a '(' only
// while the depth is off 0.  The walk then goes on in the new state.
[[gnu::target("avx2,bmi")]] Walked rest_after_brace(const char* text, size_t len, size_t brace, WalkPosition at,
                                                    const WalkState& state)
{
    const char* rest_text = text + brace + 1;
    WindowMasks rest = classify_window(rest_text, file_level_rules);
    uint64_t ends = rest.line_end & valid_from(brace + 1, len);
    if (!ends) return stop_at(at, state.in_comment);
    int end = __builtin_ctzll(ends);
    size_t line_end = brace + 1 + static_cast<size_t>(end);
    uint64_t before_end = bits_below(end);
    if (too_long(at, line_end) || (rest.comment_open & before_end)) return stop_at(at, state.in_comment);
    uint16_t depth = static_cast<uint16_t>(at.depth + at.open_delta);
    for (uint64_t actors = rest.special & before_end; actors; actors &= actors - 1) {
        char c = rest_text[__builtin_ctzll(actors)];
        if (c == '{' || c == '}') depth = static_cast<uint16_t>(depth + (c == '{' ? 1 : -1));
        else if (c != '(' || depth == 0) return stop_at(at, state.in_comment);
    }
    at.open_delta = static_cast<int16_t>(static_cast<uint16_t>(depth - at.depth));
    return resume_after(at, line_end, false);
}

// A comment mark at bit mark_bit of the window at pos: the "/*" that opens
// a comment, or inside one the "*/" that closes it.  The rest of the line
// is looked at in a window of its own.
[[gnu::target("avx2,bmi")]] Walked comment_mark(const char* text, size_t len, size_t pos, int mark_bit,
                                                WalkPosition at, const WalkState& state, uint64_t first_bytes,
                                                bool counts, const MaskRules& rules)
{
    size_t mark = pos + static_cast<size_t>(mark_bit);
    WindowMasks rest = classify_window(text + mark, rules);
    uint64_t ends = rest.line_end & valid_from(mark, len);
    if (!ends) return stop_at(at, state.in_comment);  // a line this long is left to the full rules
    int end = __builtin_ctzll(ends);
    size_t line_end = mark + static_cast<size_t>(end);
    if (too_long(at, line_end) || (rest.hard & bits_below(end + 1))) return stop_at(at, state.in_comment);

    if (state.in_comment) {
        // "*/": the line is plain when no word follows the comment.
        if (~rest.delimiter & bits_from_to(2, end - 1)) return stop_at(at, true);
        return resume_after(at, line_end, false);
    }
    uint64_t closes = rest.comment_close & bits_from_to(1, end - 1);
    // No "*/" on the line: it is cut at the "/*" and a block comment begins.
    // What came before the mark has been walked already.
    if (!closes) return resume_after(at, line_end, true);

    // The comment is blanked; the words after it are walked here.
    uint64_t after = bits_from_to(__builtin_ctzll(closes) + 2, end - 1);
    bool has_word = at.line_start >= pos
                        ? (first_bytes & bits_from_to(static_cast<int>(at.line_start - pos), mark_bit - 1)) != 0
                        : at.open_first != no_byte || (first_bytes & bits_below(mark_bit)) != 0;
    if (!has_word) {
        // The line's first word would follow the comment.
        if (~rest.delimiter & after) return stop_at(at, false);
    } else {
        if (rest.special & after) return stop_at(at, false);
        if (rules.braces && counts && !count_braces(at, rest.open_brace & after, rest.close_brace & after))
            return stop_at(at, false);
    }
    return resume_after(at, line_end, false);
}

// The full masks' rules of each kind of walk, for the rest of a line with a
// comment mark.
MaskRules full_rules(WalkKind kind, const NibbleSet& specials)
{
    switch (kind) {
    case WalkKind::comment: return MaskRules{specials, '\0', false, false};
    case WalkKind::code: return MaskRules{specials, '\0', false, true};
    case WalkKind::body: return MaskRules{specials, '\0', true, true};
    case WalkKind::pending: return MaskRules{specials, ';', false, true};
    }
    return MaskRules{specials, '\0', false, true};
}

template <WalkKind kind>
[[gnu::target("avx2,bmi")]] Walked walk(const char* text, size_t len, const WalkState& state,
                                        const NibbleSet& specials, const NibbleSet& initials)
{
    constexpr bool braces = kind == WalkKind::body;
    const QuickTables tables = quick_tables(specials, initials);
    const bool tagged = state.tagged;
    WalkPosition at;
    at.depth = state.depth;
    uint64_t at_start = 1;       // the window's first byte begins a line or its leading blanks
    uint64_t in_first_word = 0;  // ... or goes on with a line's first word
    uint64_t in_gap = 0;         // ... or with the blanks after it
    size_t pending_until = 0;    // a name pending since a '(' is discarded here
    for (size_t pos = 0; pos < len; pos += 64) {
        QuickMasks m = classify_quick<kind>(text + pos, tables);
        uint64_t valid = valid_from(pos, len);
        uint64_t line_ends = m.line_end & valid;

        // The first byte of each line's first word: a line start that is no
        // delimiter, or the byte after the blanks that follow a line start.
        uint64_t first_bytes = 0;
        uint64_t hits = 0;
        if constexpr (kind != WalkKind::comment) {
            uint64_t starts = (line_ends << 1) | at_start;
            uint64_t blanks = m.delimiter & ~m.line_end;
            uint64_t words = ~m.delimiter;
            uint64_t after_blanks;
            bool blanks_run_on = __builtin_add_overflow(starts & blanks, blanks, &after_blanks);
            first_bytes = (starts | (after_blanks & ~blanks)) & words & valid;
            at_start = (line_ends >> 63) | static_cast<uint64_t>(blanks_run_on);
            // The byte after each first word, then the first byte of the
            // word after it, where an assembler PROC would stand.
            uint64_t after_first;
            bool first_runs_on = __builtin_add_overflow(first_bytes | in_first_word, words, &after_first);
            uint64_t first_ends = after_first & m.delimiter;
            uint64_t after_gap;
            bool gap_runs_on = __builtin_add_overflow((first_ends & blanks) | in_gap, blanks, &after_gap);
            uint64_t second_bytes = after_gap & ~blanks & words & valid;
            in_first_word = static_cast<uint64_t>(first_runs_on);
            in_gap = static_cast<uint64_t>(gap_runs_on);
            if (uint64_t candidates = m.initial & first_bytes) hits = list_word_hits(text + pos, candidates, tagged);
            if (uint64_t candidates = m.initial & second_bytes) hits |= proc_hits(text + pos, candidates);
        }
        uint64_t events = (m.events | hits) & valid;

        // Braces count only in lines whose first word is no comment word:
        // the bits from such a word to its line's end are left out.
        uint64_t opens = 0, closes = 0, uncounted = 0;
        if constexpr (braces) {
            if (m.braces & valid) {
                BraceMasks b = classify_braces(text + pos);
                // A line whose first word was met in an earlier window.
                bool open_uncounted = at.line_start < pos && at.open_first != no_byte &&
                                      is_comment_word(text + at.open_first);
                uint64_t comment_words = (b.comment_word & first_bytes) | static_cast<uint64_t>(open_uncounted);
                __builtin_sub_overflow(line_ends, comment_words, &uncounted);
                uncounted ^= line_ends;
                opens = b.open_brace & valid & ~uncounted;
                closes = b.close_brace & valid & ~uncounted;
            }
        }

        bool whole_window = events == 0;
        if (braces && whole_window && (opens | closes)) {
            // At once, when no brace of the window can bring the depth to 0.
            int depth = static_cast<int16_t>(static_cast<uint16_t>(at.depth + at.open_delta));
            whole_window = depth > 0 ? __builtin_popcountll(closes) < depth
                                     : depth < 0 && __builtin_popcountll(opens) < -depth;
        }
        if (whole_window) {
            if (line_ends) {
                size_t first_end = pos + static_cast<size_t>(__builtin_ctzll(line_ends));
                if (too_long(at, first_end)) return stop_at(at, state.in_comment);
                int last = 63 - __builtin_clzll(line_ends);
                uint64_t done = ~uint64_t{0} >> (63 - last);
                if constexpr (braces) {
                    at.depth = static_cast<uint16_t>(at.depth + at.open_delta + __builtin_popcountll(opens & done) -
                                                     __builtin_popcountll(closes & done));
                    at.open_delta = __builtin_popcountll(opens & ~done) - __builtin_popcountll(closes & ~done);
                }
                at.line_start = pos + static_cast<size_t>(last) + 1;
                at.open_first = first_byte_in(pos, first_bytes & ~done);
            } else {
                if constexpr (braces) at.open_delta += __builtin_popcountll(opens) - __builtin_popcountll(closes);
                if (at.open_first == no_byte) at.open_first = first_byte_in(pos, first_bytes);
            }
            if (pos + 64 - at.line_start > line_read_limit) return stop_at(at, state.in_comment);
            continue;
        }

        // Event by event, with the lines between them.
        uint64_t todo = events | opens | closes;
        uint64_t ends = line_ends;
        for (;;) {
            int next = todo ? __builtin_ctzll(todo) : 64;
            uint64_t ends_before = ends & bits_below(next);
            if (ends_before) {
                size_t first_end = pos + static_cast<size_t>(__builtin_ctzll(ends_before));
                if (too_long(at, first_end)) return stop_at(at, state.in_comment);
                at.depth = static_cast<uint16_t>(at.depth + at.open_delta);
                at.open_delta = 0;
                at.line_start = pos + 64 - static_cast<size_t>(__builtin_clzll(ends_before));
                ends &= ~ends_before;
            }
            if (next == 64) break;
            uint64_t bit = uint64_t{1} << next;
            todo &= todo - 1;
            if (events & bit) {
                const char* byte = text + pos + next;
                size_t here = pos + static_cast<size_t>(next);
                if (kind == WalkKind::code && *byte == '(' && !(hits & bit)) {
                    // At file level; while a name is pending a '(' does nothing.
                    if (here < pending_until) continue;
                    size_t first = first_word_of_line(at, pos, first_bytes & bits_below(next + 1));
                    if (is_comment_word(text + first)) continue;
                    size_t discarded = paren_at_file_level(text, len, at.line_start, here);
                    if (discarded == no_byte) return stop_at(at, state.in_comment);
                    pending_until = discarded;
                    continue;
                }
                if (kind == WalkKind::code && (*byte == '{' || *byte == '}') && !(hits & bit)) {
                    // At file level: the brace counts unless the line's
                    // first word is a comment word, and the walk goes on
                    // inside a body (or one level off after a stray '}').
                    size_t first = first_word_of_line(at, pos, first_bytes & bits_below(next + 1));
                    if (is_comment_word(text + first)) continue;
                    at.open_delta += *byte == '{' ? 1 : -1;
                    return rest_after_brace(text, len, here, at, state);
                }
                // A static prefix before a word that is no keyword changes
                // nothing.
                if (kind != WalkKind::comment && (hits & bit) && (first_bytes & bit) &&
                    static_prefix_is_plain(text, len, here, tagged))
                    continue;
                bool mark = !(hits & bit) && (kind == WalkKind::comment ? byte[0] == '*' && byte[1] == '/'
                                                                        : byte[0] == '/' && byte[1] == '*');
                if (!mark || here < pending_until) return stop_at(at, state.in_comment);
                // Braces after the comment count unless the line's first
                // word is a comment word; a "//" whose second '/' opens the
                // comment is one no longer once the comment is blanked.
                size_t first = first_word_of_line(at, pos, first_bytes & bits_below(next));
                bool counts = first == no_byte || !is_comment_word(text + first) || here == first + 1;
                return comment_mark(text, len, pos, next, at, state, first_bytes, counts,
                                    full_rules(kind, specials));
            }
            // A counted brace of a body; the one that closes it ends the
            // walk in this state.
            at.open_delta += (opens & bit) ? 1 : -1;
            if (static_cast<uint16_t>(at.depth + at.open_delta) == 0)
                return rest_after_brace(text, len, pos + static_cast<size_t>(next), at, state);
        }
        if (line_ends) {
            int last = 63 - __builtin_clzll(line_ends);
            at.open_first = first_byte_in(pos, first_bytes & ~bits_below(last + 1));
        } else {
            if (at.open_first == no_byte) at.open_first = first_byte_in(pos, first_bytes);
        }
        if (pos + 64 - at.line_start > line_read_limit) return stop_at(at, state.in_comment);
    }
    return stop_at(at, state.in_comment);
}

// The walk of the state's kind, with its special bytes and initials.
Walked walk_in_state(const char* text, size_t len, const WalkState& state, bool c_parsing)
{
    if (state.in_comment) return walk<WalkKind::comment>(text, len, state, text_end_specials, no_initials);
    const NibbleSet& initials = state.tagged ? tagged_initials : untagged_initials;
    if (!c_parsing) return walk<WalkKind::code>(text, len, state, text_end_specials, initials);
    if (state.pending) return walk<WalkKind::pending>(text, len, state, pending_specials, initials);
    if (state.depth == 0) return walk<WalkKind::code>(text, len, state, file_level_specials, initials);
    return walk<WalkKind::body>(text, len, state, text_end_specials, initials);
}

}  // namespace

size_t skip_plain_lines(FileScan& scan, const char* text, size_t len)
{
    const ScanContext& context = scan.context;
    if (!context.settings.skip_plain_lines) return 0;
    CDetectorState& detector = context.detector;
    WalkState state{scan.in_block_comment, scan.file_tagged, detector.pending,
                    static_cast<uint16_t>(detector.brace_depth)};
    size_t taken = 0;
    for (;;) {
        Walked walked = walk_in_state(text + taken, len - taken, state, context.settings.c_parsing);
        taken += walked.taken;
        state.depth = walked.depth;
        state.in_comment = walked.in_comment;
        if (!walked.resume || taken == len) break;
    }
    scan.in_block_comment = state.in_comment;
    detector.brace_depth = static_cast<int16_t>(state.depth);
    return taken;
}

#else

bool plain_line_skipping_supported()
{
    return false;
}

size_t skip_plain_lines(FileScan&, const char*, size_t)
{
    return 0;
}

#endif
