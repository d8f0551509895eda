// The plain-line skipper: which lines may matter in each state of a file's
// scan, and the walk over the window masks that passes over the others.
//
// A line can be left to the skipper only when the line rules would leave
// it without any effect: no record, no change of the comment state, the
// file's tagged state or the C/C++ detector's state, or one that the
// skipper makes itself in the very same way.  Every line that holds one of
// these, in the present state, is looked at more closely:
// - a NUL, a Ctrl-Z byte, or a CR that is not part of a CR LF line end:
//   the full rules take the line, except that a NUL, which ends the line's
//   text, lets the skipper drop the rest of the line when no Ctrl-Z follows
//   it there and the line fits in one line read (every check made before
//   the NUL on the line holds for the text cut there), and that lines with
//   such a CR are walked again in a copy of them without their CRs, which
//   is what the line rules read;
// - outside a block comment: a first word beginning with PROC, FUNC, STAT,
//   SUB (or RETU or QUIT while the file has no record), or a second word
//   beginning with PROC (an assembler definition), in any letter case; the
//   full rules take the line unless the first word is none of the list
//   words, or a definition keyword with only blanks after it (no name, so
//   no record); and "/*";
// - inside a block comment, "*/" (nothing else there can matter);
// - with C/C++ parsing on: at depth 0 with nothing pending, any of ( { };
//   with a name pending, any of { } ; # (the full rules take the line).
// The skipper itself follows a block comment that opens, closes, or opens
// and closes on one line, when what stays of the line is plain.  With
// nothing pending it counts the braces of every line whose first word is
// no comment word, into bodies and out of them, and follows the depth
// brace by brace where it may be 0, since there a '(' acts: it counts for
// nothing when no name stands before it or the line's first word is a
// comment word, and a prototype's pending name is discarded by the same
// line's ';' or '#'.
// Lines longer than one line read, and a last line without its line feed,
// are left to the full rules, which read them piece by piece.
#include "scan/plain_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "scan/line_masks.h"
#include "scan/mask_bits.h"
#include "scan/plain_cr_lines.h"
#include "scan/plain_rest.h"
#include "scan/plain_walk.h"
#include "scan/plain_words.h"
#include "scan/vocabulary.h"

#if BRAMBLEX_LINE_MASKS

bool plain_line_skipping_supported()
{
    return line_masks_supported();
}

namespace {

// The lower-case initials of the words that may matter at the start of a
// line's first or second word: the list words, the static prefix and the
// assembler word; once the file has a record, not those of the top-level
// code words.
constexpr NibbleSet make_initials(bool tagged)
{
    char letters[16] = {};
    size_t count = 0;
    auto add = [&](const ListWord& word) {
        char initial = fold_case(word.text[0]);
        for (size_t i = 0; i < count; ++i)
            if (letters[i] == initial) return;
        letters[count++] = initial;
    };
    for (const ListWord& word : definition_keywords) add(word);
    if (!tagged)
        for (const ListWord& word : top_level_code_words) add(word);
    add(static_prefix);
    add(assembler_word);
    return make_nibble_set(std::string_view(letters, count));
}

constexpr NibbleSet untagged_initials = make_initials(false);
constexpr NibbleSet tagged_initials = make_initials(true);
constexpr NibbleSet no_initials = make_nibble_set("");

// The carries of the first-word search from one window to the next: bit 0
// of each stands for the next window's first byte.
struct WordCarries {
    uint64_t at_start = 1;       // it begins a line or goes on with its leading blanks
    uint64_t in_first_word = 0;  // it goes on with a line's first word
    uint64_t in_gap = 0;         // it goes on with the blanks after a first word
};

// The first bytes of the first and of the second words of the window's lines.
struct LineWords {
    uint64_t first = 0;
    uint64_t second = 0;
};

// The first byte of each line's first word is a line start that is no
// delimiter, or the byte after the blanks that follow a line start; the
// byte after a first word is the first delimiter after it, and the first
// byte of the second word (where an assembler PROC stands) the byte after
// the blanks that follow.  Each is one past_runs (mask_bits.h):
//   text          _ a b _ _ c | d | |
//   line_ends     . . . . . . 1 . 1 1
//   starts        1 . . . . . . 1 . 1    (line_ends << 1, bit 0 carried)
//   blanks        1 . . 1 1 . . . . .    (delimiters but LF)
//   words         . 1 1 . . 1 . 1 . .    (no delimiter)
//   first         . 1 . . . . . 1 . .    (starts | past the blanks), & words
//   first_ends    . . . 1 . . . . 1 .    past the words from first
//   second        . . . . . 1 . . . .    past the blanks from first_ends, & words
// A run that goes on past bit 63 carries into the next window's bit 0.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline LineWords find_line_words(const QuickMasks& m,
                                                                                uint64_t line_ends, uint64_t valid,
                                                                                WordCarries& carry)
{
    uint64_t starts = (line_ends << 1) | carry.at_start;
    uint64_t blanks = m.delimiter & ~m.line_end;
    uint64_t words = ~m.delimiter;
    bool blanks_run_on, first_runs_on, gap_runs_on;
    LineWords found;
    found.first = (starts | past_runs(starts & blanks, blanks, blanks_run_on)) & words & valid;
    uint64_t first_ends = past_runs(found.first | carry.in_first_word, words, first_runs_on);
    found.second = past_runs((first_ends & blanks) | carry.in_gap, blanks, gap_runs_on) & words & valid;
    carry.at_start = (line_ends >> 63) | static_cast<uint64_t>(blanks_run_on);
    carry.in_first_word = static_cast<uint64_t>(first_runs_on);
    carry.in_gap = static_cast<uint64_t>(gap_runs_on);
    return found;
}

// The first bytes of first words that begin a list word, and of second
// words that begin with PROC: the lines the full rules must take.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline uint64_t word_hits(const char* window, uint64_t initials,
                                                                         const LineWords& words, bool tagged)
{
    uint64_t hits = 0;
    if (uint64_t candidates = initials & words.first) hits = list_word_hits(window, candidates, tagged);
    if (uint64_t candidates = initials & words.second) hits |= proc_hits(window, candidates);
    return hits;
}

// The braces that count, and the '(' that may act (at depth 0).
struct Braces {
    uint64_t opens = 0;
    uint64_t closes = 0;
    uint64_t parens = 0;
};

// The braces and the '(' that count: those of lines whose first word is no
// comment word.  The bits from such a word to its line's end are left out
// (spans_to_ends, mask_bits.h), also for a line whose first word stood in
// an earlier window, whose span starts at bit 0.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline Braces counted_braces(const char* text, size_t pos,
                                                                            uint64_t valid, uint64_t line_ends,
                                                                            uint64_t first_bytes,
                                                                            const WalkPosition& at)
{
    BraceMasks b = classify_braces(text + pos);
    bool open_uncounted = at.line_start < pos && at.open_first != no_byte && is_comment_word(text + at.open_first);
    uint64_t comment_words = (b.comment_word & first_bytes) | static_cast<uint64_t>(open_uncounted);
    uint64_t counted = valid & ~spans_to_ends(comment_words, line_ends);
    return Braces{b.open_brace & counted, b.close_brace & counted, b.open_paren & counted};
}

// The depth after the lines taken and the braces counted on the line at
// at.line_start, as the detector's signed depth.
inline int signed_depth(const WalkPosition& at)
{
    return static_cast<int16_t>(static_cast<uint16_t>(at.depth + at.open_delta));
}

// What the walk knows of one window.
struct Window {
    size_t pos = 0;            // of its first byte in the text
    uint64_t line_ends = 0;
    uint64_t delimiters = 0;   // outside a comment
    uint64_t first_bytes = 0;  // of the lines' first words
    uint64_t hits = 0;         // word_hits
    uint64_t events = 0;       // the bytes that may act, hits included
    Braces braces;             // counted, inside a body
};

// Masks of a window that a comment mark's line may need, each made the
// first time it is needed; they stand for the bytes alone.
struct MarkMasks {
    size_t pos = 0;  // of the window they stand for
    bool has_marks = false;
    bool has_delimiters = false;
    CommentMarkMasks marks;
    uint64_t delimiters = 0;

    [[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] const CommentMarkMasks& marks_in(const char* text)
    {
        if (!has_marks) marks = classify_comment_marks(text + pos), has_marks = true;
        return marks;
    }
    [[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] uint64_t closes_in(const char* text)
    {
        return marks_in(text).closes;
    }
    [[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] uint64_t delimiters_in(const char* text)
    {
        if (!has_delimiters) delimiters = classify_delimiters(text + pos), has_delimiters = true;
        return delimiters;
    }
};

// Whether the window can be taken at once: no event, and no counted '('
// where the depth is 0.  The depth is never 0 in the window when it is off
// 0 at its start and the window has fewer closing braces than the depth,
// or fewer opening ones than a negative depth is below 0.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline bool takes_whole_window(const Window& w, const WalkPosition& at)
{
    if (w.events) return false;
    if (!w.braces.parens) return true;
    int depth = signed_depth(at);
    if (depth == 0) return false;
    if (!(w.braces.opens | w.braces.closes)) return true;
    return depth > 0 ? count_bits(w.braces.closes) < depth : count_bits(w.braces.opens) < -depth;
}

// Where the first word of the line the window ends in begins, when the
// window shows it.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline void carry_open_first(WalkPosition& at, const Window& w)
{
    if (w.line_ends) at.open_first = first_byte_in(w.pos, w.first_bytes & ~bits_up_to_highest(w.line_ends));
    else if (at.open_first == no_byte) at.open_first = first_byte_in(w.pos, w.first_bytes);
}

// Takes the whole window: its lines, with their braces.  False when a line
// is too long for the walk.
template <WalkKind kind>
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline bool take_window(WalkPosition& at, const Window& w)
{
    const Braces& b = w.braces;
    if (w.line_ends) {
        if (too_long(at, w.pos + static_cast<size_t>(lowest_index(w.line_ends)))) return false;
        uint64_t done = bits_up_to_highest(w.line_ends);
        if constexpr (kind == WalkKind::c_code) {
            at.depth = static_cast<uint16_t>(at.depth + at.open_delta + count_bits(b.opens & done) -
                                             count_bits(b.closes & done));
            at.open_delta = count_bits(b.opens & ~done) - count_bits(b.closes & ~done);
        }
        at.line_start = w.pos + window_bytes - static_cast<size_t>(__builtin_clzll(w.line_ends));
    } else if constexpr (kind == WalkKind::c_code) {
        at.open_delta += count_bits(b.opens) - count_bits(b.closes);
    }
    carry_open_first(at, w);
    return true;
}

// Of the first words at first_hits, which may be list words, those of lines
// of window w that end in it with nothing after the word but blanks (no
// bit of second_bytes, the first bytes of the lines' second words) and no
// other event on the line after it: the word rules leave such a line
// alone, as no name and no PROC follows the word, unless the word is a
// top-level code word of a file with no record yet.  What else the line
// holds (a brace in the word, "PROC{") is walked like any other line's.
//   text     P R O C E D U R E _ | F u n c _ x | S U B |
//   first    1 . . . . . . . . . . 1 . . . . . . 1 . . .
//   second   . . . . . . . . . . . . . . . . 1 . . . . .
//   plain    1 . . . . . . . . . . . . . . . . . 1 . . .   ("Func x" has a name)
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline uint64_t lone_plain_words(const char* window,
                                                                                const Window& w,
                                                                                uint64_t first_hits,
                                                                                uint64_t second_bytes,
                                                                                uint64_t delimiters, bool tagged)
{
    uint64_t plain = 0;
    for (; first_hits; first_hits = without_lowest_bit(first_hits)) {
        int at = lowest_index(first_hits);
        uint64_t ends = w.line_ends & ~bits_below(at + 1);
        if (!ends) break;  // the later hits' lines do not end in the window either
        uint64_t rest = bits_below(lowest_index(ends)) & ~bits_below(at + 1);
        if ((w.events | second_bytes) & rest) continue;
        int word_end = lowest_index(delimiters & ~bits_below(at + 1));  // the line feed at the latest
        if (!first_word_leaves_line_plain(window + at, static_cast<size_t>(word_end - at), true, tagged)) continue;
        plain |= uint64_t{1} << at;
    }
    return plain;
}

// first_word_is_plain for the first word at bit next of the window at pos,
// with its line_ends and events.  When the line ends in the window with no
// event after the word, no "/*" stands in it, and the window's delimiters
// give the word's length and whether only blanks follow it: short lines
// need no look byte by byte.  Kept out of line and given the masks by
// value: the walk of ordinary text seldom meets a word hit, and its loop
// keeps the window in registers.
//   text        P R O C _ \r \n      (next = 0)
//   delimiters  . . . . 1 1  1       word end 4, line end 6
//   rest        . . . . 1 1  .       all delimiters: only blanks follow
[[gnu::target("avx2,bmi,bmi2"), gnu::noinline]] bool first_word_plain_at(const char* text, size_t len, size_t pos,
                                                                   uint64_t line_ends, uint64_t events, int next,
                                                                   bool tagged)
{
    size_t here = pos + static_cast<size_t>(next);
    uint64_t after = ~bits_below(next + 1);
    uint64_t ends = line_ends & after;
    if (!ends || begins_static_prefix(text + here)) return first_word_is_plain(text, len, here, tagged);
    int end = lowest_index(ends);
    if (events & after & bits_below(end)) return first_word_is_plain(text, len, here, tagged);
    uint64_t delimiters = classify_delimiters(text + pos);
    int word_end = lowest_index(delimiters & after);  // the line feed at the latest
    uint64_t rest = bits_below(end) & ~bits_below(word_end);
    return first_word_leaves_line_plain(text + here, static_cast<size_t>(word_end - next),
                                        (rest & ~delimiters) == 0, tagged);
}

// A comment mark at bit next of window w whose line ends in w with no other
// event after the mark and nothing but blanks after the comment, when it
// closes on the line: the line is taken, and the walk goes on after it in
// or out of the comment.  Outside a comment the mark is a "/*", whose
// comment stays open unless a "*/" follows, which may share its '*' as the
// line rules read it ("/*/" is a whole comment); inside one it is a "*/".
// What the comment holds
// is no text: its braces do not count.  False when the line needs the
// closer look of comment_mark.
//   text      x _ / * _ { _ * / _ |     (next = 2, end = 10)
//   closes    . . . . . . . 1 . . .     from next + 1 to end - 1
//   after     . . . . . . . . . 1 .     blanks only: the line is taken
template <WalkKind kind>
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline bool mark_ends_plain_line(const char* text, const Window& w,
                                                                                int next, const WalkPosition& at,
                                                                                MarkMasks& marks, Walked& walked)
{
    uint64_t ends = w.line_ends & ~bits_below(next + 1);
    if (!ends) return false;
    int end = lowest_index(ends);
    uint64_t rest = bits_from_to(next + 1, end - 1);
    if ((w.events & rest) || too_long(at, w.pos + static_cast<size_t>(end))) return false;
    size_t line_end = w.pos + static_cast<size_t>(end);
    if constexpr (kind == WalkKind::comment) {
        uint64_t words = ~marks.delimiters_in(text) & bits_from_to(next + 2, end - 1);
        if (words) return false;
        walked = resume_after(at, line_end, false);
        return true;
    }
    uint64_t closes = marks.closes_in(text) & bits_from_to(next + 1, end - 1);
    if (!closes) {
        walked = resume_after(at, line_end, true);
        return true;
    }
    if (~w.delimiters & bits_from_to(lowest_index(closes) + 2, end - 1)) return false;
    walked = resume_after(at, line_end, false);
    return true;
}

// What one event of a window does: true when the walk goes on in the
// window, false with walked set when it ends here.
template <WalkKind kind>
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline bool on_event(const char* text, size_t len,
                                                                    const WalkState& state,
                                                                    const NibbleSet& specials, const Window& w,
                                                                    int next, WalkPosition& at,
                                                                    size_t& pending_until, MarkMasks& marks,
                                                                    Walked& walked)
{
    uint64_t bit = uint64_t{1} << next;
    size_t here = w.pos + static_cast<size_t>(next);
    const char* byte = text + here;
    bool word_hit = (w.hits & bit) != 0;
    // A first word that only looked like a list word, a keyword without a
    // name, or a static prefix before a word that is no keyword changes
    // nothing.
    if (kind != WalkKind::comment && word_hit && (w.first_bytes & bit) &&
        first_word_plain_at(text, len, w.pos, w.line_ends, w.events, next, state.tagged))
        return true;
    const char* mark_chars = kind == WalkKind::comment ? comment_close : comment_open;
    bool mark = !word_hit && byte[0] == mark_chars[0] && byte[1] == mark_chars[1];
    if (!mark || here < pending_until) return walked = stop_at(at, state.in_comment), false;
    if (mark_ends_plain_line<kind>(text, w, next, at, marks, walked)) return false;
    // Braces after the comment count unless the line's first word is a
    // comment word; a "//" whose second '/' opens the comment is one no
    // longer once the comment is blanked, while a '*' or ';' before the
    // comment stays one ("*/*/{" keeps its brace uncounted).
    size_t first = first_word_of_line(at, w.pos, w.first_bytes & bits_below(next));
    bool counts = first == no_byte || !is_comment_word(text + first) ||
                  (here == first + 1 && text[first] == comment_word_slash);
    walked = comment_mark(text, len, w.pos, next, at, state, w.first_bytes, counts,
                          full_rules(kind, kind == WalkKind::c_code && signed_depth(at) == 0, specials));
    return false;
}

// The bits from the first NUL of each line, from the one at bit next of
// the window (the first of its line) on, up to the line's line feed, for
// lines that end in the window: what follows a NUL is no text, so that no
// rule acts on it (UTF-16 text is made of lines that begin with one).  0
// when the line of the NUL at next does not end in the window, or when a
// Ctrl-Z, which would end the file's text, follows it in the window.
// Each line's first NUL is the first bit of nuls | ends in it: subtracting
// the bit at the start of each line borrows up to the first such bit (the
// line feed at the latest), and XOR keeps the bits that changed.
//   window        x \0 y \0 | \0 z | a b
//   nuls | ends   . 1  . 1  1 1  . 1 . .
//   starts        . 1  . .  . 1  . . 1 .    (next, and after each LF)
//   first         . 1  . .  . 1  . . . .    (& nuls)
//   cut           . 1  1 1  . 1  1 . . .    (to each line's end, LF kept)
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline uint64_t lines_after_nuls(const char* window,
                                                                                uint64_t line_ends, int next)
{
    uint64_t from = ~bits_below(next);
    uint64_t ends = line_ends & from;
    if (!ends) return 0;
    TextEndMasks t = classify_text_ends(window);
    if (t.ctrl_z & from) return 0;
    uint64_t nuls = t.nul & from & bits_below(63 - __builtin_clzll(ends));
    uint64_t marks = nuls | ends;
    uint64_t starts = (uint64_t{1} << next) | (ends << 1);
    uint64_t borrowed;
    __builtin_sub_overflow(marks, starts, &borrowed);
    uint64_t first = marks & (marks ^ borrowed) & nuls;
    return spans_to_ends(first, ends) & ~ends;
}

// The line feed of the line whose text the NUL at nul ends, when it comes
// within one line read of the line's start with no Ctrl-Z before it;
// no_byte otherwise.
inline size_t end_of_line_after_nul(const char* text, size_t len, size_t nul, const WalkPosition& at)
{
    size_t limit = std::min(len, at.line_start + line_read_limit);
    if (limit <= nul) return no_byte;
    const char* from = text + nul;
    const char* end = static_cast<const char*>(memchr(from, '\n', limit - nul));
    if (!end || memchr(from, text_end_byte, static_cast<size_t>(end - from))) return no_byte;
    return static_cast<size_t>(end - text);
}

// How the walk of a window ends: it goes on in the next window, it ends at
// the start of a line for the full rules, or it goes on from the start of
// a line (walked.taken) in this window or a later one, in the other kind
// of state (in a comment or out of one) or past the window's end.
enum class WindowEnd { next_window, walk_ended, goes_on_from };

// How a walk that ends at the end of a line goes on: in window w after
// that line, in a state of the same kind, or from the next line on.
template <WalkKind kind>
inline WindowEnd after_line_in_window(const Walked& walked, const Window& w)
{
    if (!walked.resume) return WindowEnd::walk_ended;
    bool same_kind = walked.in_comment == (kind == WalkKind::comment);
    return same_kind && walked.taken <= w.pos + window_bytes ? WindowEnd::next_window : WindowEnd::goes_on_from;
}

// What the first NUL of a line, at bit next of the window, takes out of the
// walk: the bits of lines_after_nuls; when its line runs on past the
// window, every bit from next on, with cut_until set to the line feed; 0
// when the full rules must take the line.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline uint64_t cut_at_nul(const char* text, size_t len,
                                                                          const Window& w, int next,
                                                                          const WalkPosition& at, size_t& cut_until)
{
    if (uint64_t cut = lines_after_nuls(text + w.pos, w.line_ends, next)) return cut;
    size_t end = end_of_line_after_nul(text, len, w.pos + static_cast<size_t>(next), at);
    if (end == no_byte) return 0;
    if (end >= w.pos + window_bytes) {
        cut_until = end;
        return ~bits_below(next);
    }
    return bits_from_to(next, static_cast<int>(end - w.pos) - 1);
}

// A "/*" at bit next of window w whose comment closes in w with no other
// event from the mark to the line feed after its "*/", and nothing but
// blanks between the two: where the walk goes on, the bit after that line
// feed; 0 when the comment needs a closer look, and -1 when it or that
// line runs on past the window's end.  Inside a comment only its
// end and the bytes that end a text can act, and the window's events hold
// those bytes; what the comment holds is no text, its braces do not count.
// The "*/" may share the mark's '*' ("/*/" is a whole comment, as the line
// rules read it).
//   text     x / * | a { | * / _ | y     (next = 1)
//   closes   . . . . . . . 1 . . . .     the first from next + 1 on
//   blanks   . . . . . . . . . 1 . .     from the "*/" to its line feed
//   after    . . . . . . . . . . . 1     (11)
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline int end_of_whole_comment(const Window& w, int next,
                                                                                    uint64_t closes)
{
    closes &= ~bits_below(next + 1);
    if (!closes) return -1;
    int close = lowest_index(closes);
    uint64_t ends = w.line_ends & ~bits_below(close + 2);
    if (!ends) return -1;
    int end = lowest_index(ends);
    uint64_t inside = bits_below(end) & ~bits_below(next + 1);
    if ((w.events & inside) || (~w.delimiters & inside & ~bits_below(close + 2))) return 0;
    return end + 1;
}

// A comment that opens at the end of a line of window w, before
// walked.taken, and closes in w as end_of_whole_comment asks, with its
// lines from walked.taken on in place of the mark's: its lines are taken,
// and walked set to go on after them outside the comment, in the same
// window.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline bool comment_closes_in_window(const char* text,
                                                                                        const Window& w,
                                                                                        MarkMasks& marks,
                                                                                        Walked& walked)
{
    int open = static_cast<int>(walked.taken - w.pos);  // 1 at the least: a line of w has ended
    if (open >= static_cast<int>(window_bytes)) return false;
    int after = end_of_whole_comment(w, open - 1, marks.closes_in(text));
    if (after <= 0) return false;
    walked = Walked{w.pos + static_cast<size_t>(after), walked.depth, true, false};
    return true;
}

// The whole comments (end_of_whole_comment) from the "/*" at bit next on,
// and those of the lines after it for as long as the next thing in the
// window that may act (todo) is another such "/*", which the lines between
// leave plain: where the walk goes on, with todo cleared up to there; 0 or
// -1 as end_of_whole_comment gives for the first.  Only the first mark's
// line may have begun before the window and be too long for the walk.
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline int end_of_whole_comments(
    const char* text, const Window& w, int next, const WalkPosition& at, size_t pending_until, MarkMasks& marks,
    uint64_t& todo)
{
    const CommentMarkMasks& m = marks.marks_in(text);
    int after = end_of_whole_comment(w, next, m.closes);
    if (after <= 0) return after;
    if (too_long(at, w.pos + static_cast<size_t>(lowest_index(w.line_ends & ~bits_below(next + 1))))) return 0;
    uint64_t chained = w.events & m.opens & ~w.hits;
    if (w.pos < pending_until) chained &= ~bits_below(static_cast<int>(pending_until - w.pos));
    for (;;) {
        todo &= ~bits_below(after);
        if (!(todo & chained) || lowest_bit(todo) != lowest_bit(todo & chained)) return after;
        int more = end_of_whole_comment(w, lowest_index(todo), m.closes);
        if (more <= 0) return after;
        after = more;
    }
}

// Walks a window that holds events event by event, with the lines between
// them, as far as the walk goes on in the state's kind: to the window's end
// (next_window), or, with walked set, to where the walk ends or goes on
// from another line.  A NUL whose line runs on past the window
// sets cut_until to its line feed: the events before it are no longer the
// line's text.
template <WalkKind kind>
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline WindowEnd walk_events(const char* text, size_t len,
                                                                       const WalkState& state,
                                                                       const NibbleSet& specials,
                                                                       const Window& w, WalkPosition& at,
                                                                       size_t& pending_until, size_t& cut_until,
                                                                       Walked& walked)
{
    MarkMasks marks;
    marks.pos = w.pos;
    uint64_t todo = w.events | w.braces.opens | w.braces.closes | w.braces.parens;
    uint64_t ends = w.line_ends;
    for (;;) {
        int next = todo ? lowest_index(todo) : 64;
        if (uint64_t ends_before = ends & bits_below(next)) {
            // The lines that end before the event are taken.
            if (too_long(at, w.pos + static_cast<size_t>(lowest_index(ends_before))))
                return walked = stop_at(at, state.in_comment), WindowEnd::walk_ended;
            at.depth = static_cast<uint16_t>(at.depth + at.open_delta);
            at.open_delta = 0;
            at.line_start = w.pos + window_bytes - static_cast<size_t>(__builtin_clzll(ends_before));
            ends &= ~ends_before;
        }
        if (next == 64) return WindowEnd::next_window;
        uint64_t bit = lowest_bit(todo);
        todo = without_lowest_bit(todo);
        if (w.events & bit) {
            const char* byte = text + w.pos + static_cast<size_t>(next);
            // A whole comment, with nothing but blanks after it on its last
            // line, is passed over at once.
            if constexpr (kind != WalkKind::comment) {
                if (byte[0] == comment_open[0] && byte[1] == comment_open[1] && !(w.hits & bit) &&
                    w.pos + static_cast<size_t>(next) >= pending_until) {
                    int after = end_of_whole_comments(text, w, next, at, pending_until, marks, todo);
                    if (after > 0) {
                        ends &= ~bits_below(after);
                        at = WalkPosition{w.pos + static_cast<size_t>(after),
                                          static_cast<uint16_t>(at.depth + at.open_delta), 0, no_byte};
                        continue;
                    }
                    // A comment that runs past the window from a line that
                    // begins in it: the walk goes on from that line, in a
                    // window of its own, rather than look at it in pieces.
                    if (after < 0 && at.line_start > w.pos) {
                        walked = Walked{at.line_start, at.depth, true, false};
                        return WindowEnd::goes_on_from;
                    }
                }
            }
            // Every NUL is an event, so this is the first of its line.
            if (*byte == '\0') [[unlikely]] {
                if (uint64_t cut = cut_at_nul(text, len, w, next, at, cut_until)) {
                    todo &= ~cut;  // braces too
                    continue;
                }
            }
            if (on_event<kind>(text, len, state, specials, w, next, at, pending_until, marks, walked)) continue;
        } else if (w.braces.parens & bit) {
            // A '(' acts at file level only, and not while a name is pending.
            size_t here = w.pos + static_cast<size_t>(next);
            if (signed_depth(at) != 0 || here < pending_until) continue;
            size_t discarded = paren_at_file_level(text, len, at.line_start, here);
            if (discarded == no_byte) return walked = stop_at(at, state.in_comment), WindowEnd::walk_ended;
            pending_until = discarded;
            continue;
        } else {
            // A counted brace: into a body, out of one, or one level off at
            // file level after a stray '}'.
            at.open_delta += (w.braces.opens & bit) ? 1 : -1;
            continue;
        }
        // The walk ends at the event, unless the event's line has been
        // walked to its end and the walk goes on in the same kind of state.
        WindowEnd end = after_line_in_window<kind>(walked, w);
        if constexpr (kind != WalkKind::comment)
            if (end == WindowEnd::goes_on_from && walked.in_comment && comment_closes_in_window(text, w, marks, walked))
                end = WindowEnd::next_window;
        if (end != WindowEnd::next_window) return end;
        uint64_t done = bits_below(static_cast<int>(walked.taken - w.pos));
        todo &= ~done;
        ends &= ~done;
        at = WalkPosition{walked.taken, walked.depth, 0, no_byte};
    }
}

// What a walk carries from one window to the next besides its position and
// its word carries.
struct WalkCarries {
    size_t pending_until = 0;  // a name pending since a '(' is discarded here
    size_t cut_until = 0;      // the line feed of a line whose text a NUL ended
};

// Walks the window at pos in a state of the kind: the lines taken go into
// at.  Sets walked when the walk ends or goes on
// from another line.
template <WalkKind kind>
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline WindowEnd walk_window(const char* text, size_t len,
                                                                            const WalkState& state,
                                                                            const NibbleSet& specials,
                                                                            const QuickTables& tables, size_t pos,
                                                                            WalkPosition& at,
                                                                            WordCarries& word_carries,
                                                                            WalkCarries& carried, Walked& walked)
{
    QuickMasks m = classify_quick<kind>(text + pos, tables);
    uint64_t valid = valid_from(pos, len);
    Window w;
    w.pos = pos;
    w.line_ends = m.line_end & valid;
    LineWords words;
    if constexpr (kind != WalkKind::comment) {
        words = find_line_words(m, w.line_ends, valid, word_carries);
        w.delimiters = m.delimiter;
        w.first_bytes = words.first;
        w.hits = word_hits(text + pos, m.initial, words, state.tagged);
    }
    w.events = (m.events | w.hits) & valid;
    // A '(' matters only where the depth can be 0.
    if constexpr (kind == WalkKind::c_code)
        if ((m.braces & valid) || ((m.parens & valid) && signed_depth(at) == 0))
            w.braces = counted_braces(text, pos, valid, w.line_ends, w.first_bytes, at);
    if (carried.cut_until > pos) [[unlikely]] {
        uint64_t kept = ~bits_below(static_cast<int>(std::min<size_t>(carried.cut_until - pos, window_bytes)));
        w.events &= kept;
        w.hits &= kept;
        w.braces.opens &= kept;
        w.braces.closes &= kept;
        w.braces.parens &= kept;
    }
    if constexpr (kind != WalkKind::comment) {
        if (uint64_t first_hits = w.hits & w.first_bytes) [[unlikely]] {
            uint64_t plain = lone_plain_words(text + pos, w, first_hits, words.second, m.delimiter, state.tagged);
            w.hits &= ~plain;
            w.events &= ~plain;
        }
    }

    if (takes_whole_window(w, at)) {
        if (!take_window<kind>(at, w)) return walked = stop_at(at, state.in_comment), WindowEnd::walk_ended;
    } else {
        WindowEnd end =
            walk_events<kind>(text, len, state, specials, w, at, carried.pending_until, carried.cut_until, walked);
        if (end != WindowEnd::next_window) return end;
        carry_open_first(at, w);
    }
    if (pos + window_bytes - at.line_start > line_read_limit)
        return walked = stop_at(at, state.in_comment), WindowEnd::walk_ended;
    return WindowEnd::next_window;
}

// Walks the text window by window, in and out of block comments, as far as
// its lines stay plain; outside a comment in a state of the kind, with its
// special bytes and initials.  Where the comment state changes at the end
// of a line, the window is walked again from there in the other kind; a
// line walked past its window's end is followed from the window of its
// end.
template <WalkKind kind>
[[gnu::target("avx2,bmi,bmi2")]] Walked walk(const char* text, size_t len, const WalkState& start,
                                        const NibbleSet& specials, const NibbleSet& initials)
{
    const QuickTables tables = quick_tables(specials, initials);
    const QuickTables comment_tables = quick_tables(text_end_specials, no_initials);
    WalkState state = start;
    WalkPosition at;
    at.depth = state.depth;
    WordCarries word_carries;
    WalkCarries carried;
    size_t pos = 0;
    while (pos < len) {
        Walked walked;
        WindowEnd end = state.in_comment
                            ? walk_window<WalkKind::comment>(text, len, state, text_end_specials, comment_tables,
                                                             pos, at, word_carries, carried, walked)
                            : walk_window<kind>(text, len, state, specials, tables, pos, at, word_carries,
                                                carried, walked);
        if (end == WindowEnd::walk_ended) return walked;
        if (end == WindowEnd::goes_on_from) {
            state.in_comment = walked.in_comment;
            // The next window starts at the line, whose words start afresh.
            at = WalkPosition{walked.taken, walked.depth, 0, no_byte};
            word_carries = WordCarries{};
            pos = walked.taken;
            continue;
        }
        pos += window_bytes;
    }
    return stop_at(at, state.in_comment);
}

// The walk of the state's kind, with its special bytes and initials.
Walked walk_in_state(const char* text, size_t len, const WalkState& state)
{
    const NibbleSet& initials = state.tagged ? tagged_initials : untagged_initials;
    if (!state.c_parsing) return walk<WalkKind::code>(text, len, state, text_end_specials, initials);
    if (state.pending) return walk<WalkKind::pending>(text, len, state, pending_specials, initials);
    return walk<WalkKind::c_code>(text, len, state, text_end_specials, initials);
}

// Walks the text from one state to the next as far as its lines stay
// plain; state is left as it is after the lines taken.
size_t walk_states(const char* text, size_t len, WalkState& state)
{
    size_t taken = 0;
    for (;;) {
        Walked walked = walk_in_state(text + taken, len - taken, state);
        taken += walked.taken;
        state.depth = walked.depth;
        state.in_comment = walked.in_comment;
        if (!walked.resume || taken == len) return taken;
    }
}

// The most bytes that one copy of lines without their CRs holds.
constexpr size_t bytes_for_cr_lines = 4096;

// The lines from text on as the reader reads them, every CR dropped, walked
// in a copy of up to bytes_for_cr_lines bytes of them, for a line with a
// CR that joins the bytes around it: how many raw bytes of whole lines the
// walk takes there.  The copy is followed by zero bytes, as the reader's
// text is by its padding.
size_t walk_lines_without_crs(const char* text, size_t len, WalkState& state)
{
    char copy[bytes_for_cr_lines + skipper_read_past_end];
    size_t kept = 0;
    if (copy_lines_without_crs(text, len, copy, bytes_for_cr_lines, kept) == 0) return 0;
    memset(copy + kept, 0, skipper_read_past_end);
    return raw_bytes_of_kept(text, walk_states(copy, kept, state));
}

}  // namespace

size_t skip_plain_lines(FileScan& scan, const char* text, size_t len)
{
    const ScanContext& context = scan.context;
    if (!context.settings.skip_plain_lines) return 0;
    CDetectorState& detector = context.detector;
    WalkState state{scan.in_block_comment, scan.file_tagged, detector.pending,
                    static_cast<uint16_t>(detector.brace_depth), context.settings.c_parsing};
    size_t taken = walk_states(text, len, state);
    // A line where a dropped CR joins two words is walked as the reader
    // reads it; the walk of the raw text goes on after the lines taken.
    while (taken < len && line_holds_lone_cr(text + taken, len - taken)) {
        size_t more = walk_lines_without_crs(text + taken, len - taken, state);
        if (more == 0) break;
        taken += more;
        if (taken < len) taken += walk_states(text + taken, len - taken, state);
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
