// The plain-line skipper: which lines may matter in each state of a file's
// scan, and the walk over the window masks that passes over the others.
//
// A line can be left to the skipper only when the line rules would leave
// it without any effect: no record, no change of the comment state, the
// file's tagged state or the C/C++ detector's state.  The full rules take
// every line that holds one of these, in the present state:
// - a NUL or Ctrl-Z byte, or a CR that is not part of a CR LF line end;
// - outside a block comment, "/*", a first word beginning with PROC, FUNC,
//   STAT, SUB (or RETU or QUIT while the file has no record), and "proc" in
//   any letter case anywhere (the word before an assembler PROC);
// - inside a block comment, "*/" (nothing else there can matter);
// - with C/C++ parsing on: at depth 0 with nothing pending, any of ( { };
//   with a name pending, any of { } ; #.
// Inside a body with nothing pending only braces can act, and only on the
// depth; such a line is taken here, its braces counted, as long as the depth
// stays off 0 (where a '(' would start to count) for the whole line.
// Lines longer than one line read, and a last line without its line feed,
// are left to the full rules, which read them piece by piece.
#include "scan/plain_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "scan/line_masks.h"
#include "scan/scan_state.h"

#if BRAMBLEX_LINE_MASKS

bool line_masks_supported()
{
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}

bool plain_line_skipping = line_masks_supported();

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

// Whether the word starting at text may be one of the scanner's list words,
// or the static prefix: its first four letters (three for SUB) decide.
// Written without branches: most words tested are none of them.
bool may_begin_list_word(const char* text, bool tagged)
{
    constexpr uint32_t always[] = {folded_word("proc"), folded_word("func"), folded_word("stat")};
    constexpr uint32_t until_tagged[] = {folded_word("retu"), folded_word("quit")};
    constexpr uint32_t sub = folded_word("sub ") & 0xFFFFFF;
    uint32_t word;
    memcpy(&word, text, sizeof word);
    word |= 0x20202020;
    unsigned found = static_cast<unsigned>((word & 0xFFFFFF) == sub);
    for (uint32_t w : always) found |= static_cast<unsigned>(word == w);
    unsigned top_level = 0;
    for (uint32_t w : until_tagged) top_level |= static_cast<unsigned>(word == w);
    return (found | (top_level & static_cast<unsigned>(!tagged))) != 0;
}

// The rules of each state: in a block comment; outside one, with the file
// tagged or not, with C/C++ parsing off, inside a body with nothing pending
// (where braces are counted), at file level with nothing pending, and with
// a name pending.
constexpr MaskRules comment_rules{text_end_specials, '\0', no_initials, false, false, '*', '/'};
constexpr MaskRules code_rules[2][4] = {
    {{text_end_specials, '\0', untagged_initials, false, true, '/', '*'},
     {text_end_specials, '\0', untagged_initials, true, true, '/', '*'},
     {file_level_specials, '\0', untagged_initials, false, true, '/', '*'},
     {pending_specials, ';', untagged_initials, false, true, '/', '*'}},
    {{text_end_specials, '\0', tagged_initials, false, true, '/', '*'},
     {text_end_specials, '\0', tagged_initials, true, true, '/', '*'},
     {file_level_specials, '\0', tagged_initials, false, true, '/', '*'},
     {pending_specials, ';', tagged_initials, false, true, '/', '*'}},
};

// What the walk knows of the file when it starts.
struct WalkState {
    bool in_comment = false;
    bool tagged = false;
    bool pending = false;
    uint16_t depth = 0;  // the detector's brace depth, wrapping like it
};

const MaskRules& rules_for(const WalkState& state)
{
    if (state.in_comment) return comment_rules;
    const MaskRules* rules = code_rules[state.tagged ? 1 : 0];
    if (!c_parsing_enabled) return rules[0];
    if (state.pending) return rules[3];
    if (state.depth == 0) return rules[2];
    return rules[1];
}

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

// The walk over the windows of the text in one state.
class WindowWalk {
public:
    WindowWalk(const char* text, size_t len, const WalkState& state)
        : text_(text), len_(len), state_(state), rules_(rules_for(state)), depth_(state.depth)
    {
    }

    [[gnu::target("avx2,bmi")]] Walked run();

private:
    Walked stop() const { return Walked{line_start_, depth_, false, state_.in_comment}; }
    Walked resume_after(size_t line_end, bool in_comment) const
    {
        return Walked{line_end + 1, depth_, true, in_comment};
    }
    bool too_long(size_t line_end) const { return line_end - line_start_ + 1 > line_read_limit; }
    uint64_t valid_from(size_t pos) const { return bits_below(static_cast<int>(std::min<size_t>(len_ - pos, 64))); }

    [[gnu::target("avx2,bmi")]] uint64_t list_word_hits(size_t pos, uint64_t candidates) const;
    [[gnu::target("avx2,bmi")]] bool count_braces(uint64_t opens, uint64_t closes);
    [[gnu::target("avx2,bmi")]] Walked comment_mark(size_t pos, int at, uint64_t first_bytes, uint64_t uncounted);

    const char* text_;
    size_t len_;
    WalkState state_;
    const MaskRules rules_;       // a copy, so that its tables can stay in registers
    size_t line_start_ = 0;       // every byte before it belongs to a line taken
    uint16_t depth_;              // the depth after the lines taken
    int open_delta_ = 0;          // the counted braces of the line at line_start_
    bool open_counts_ = true;     // that line's first word is no comment word
    bool open_has_word_ = false;  // that line has a word before the window
};

uint64_t WindowWalk::list_word_hits(size_t pos, uint64_t candidates) const
{
    uint64_t hits = 0;
    for (; candidates; candidates &= candidates - 1) {
        int at = __builtin_ctzll(candidates);
        hits |= static_cast<uint64_t>(may_begin_list_word(text_ + pos + at, state_.tagged)) << at;
    }
    return hits;
}

// Counts braces of the open line in order; false when the depth would
// reach 0, where a '(' starts to count.
bool WindowWalk::count_braces(uint64_t opens, uint64_t closes)
{
    uint16_t depth = static_cast<uint16_t>(depth_ + open_delta_);
    for (uint64_t braces = opens | closes; braces; braces &= braces - 1) {
        uint64_t bit = braces & -braces;
        depth = static_cast<uint16_t>(depth + ((opens & bit) ? 1 : -1));
        if (depth == 0) return false;
    }
    open_delta_ = static_cast<int16_t>(static_cast<uint16_t>(depth - depth_));
    return true;
}

// A comment mark at bit at of the window at pos: the "/*" that opens a
// comment, or inside one the "*/" that closes it.  The rest of the line is
// looked at in a window of its own.
Walked WindowWalk::comment_mark(size_t pos, int at, uint64_t first_bytes, uint64_t uncounted)
{
    size_t mark = pos + static_cast<size_t>(at);
    WindowMasks rest = classify_window<WindowMasks>(text_ + mark, rules_);
    uint64_t rest_valid = valid_from(mark);
    uint64_t ends = rest.line_end & rest_valid;
    if (!ends) return stop();  // a line this long is left to the full rules
    int end = __builtin_ctzll(ends);
    size_t line_end = mark + static_cast<size_t>(end);
    if (too_long(line_end) || (rest.hard & bits_below(end + 1))) return stop();

    if (state_.in_comment) {
        // "*/": the line is plain when no word follows the comment.
        if (~rest.delimiter & bits_from_to(2, end - 1)) return stop();
        depth_ = static_cast<uint16_t>(depth_ + open_delta_);
        return resume_after(line_end, false);
    }
    uint64_t closes = rest.comment_close & bits_from_to(1, end - 1);
    if (!closes) {
        // No "*/" on the line: it is cut at the "/*" and a block comment
        // begins.  What came before the mark has been walked already.
        depth_ = static_cast<uint16_t>(depth_ + open_delta_);
        return resume_after(line_end, true);
    }
    // The comment is blanked; the words after it are walked here.
    uint64_t after = bits_from_to(__builtin_ctzll(closes) + 2, end - 1);
    bool has_word = line_start_ >= pos ? (first_bytes & bits_from_to(static_cast<int>(line_start_ - pos), at - 1)) != 0
                                       : open_has_word_ || (first_bytes & bits_below(at)) != 0;
    if (!has_word) {
        // The line's first word would follow the comment.
        if (~rest.delimiter & after) return stop();
    } else {
        if (rest.special & after) return stop();
        bool counts = !((uncounted >> at) & 1);
        if (rules_.braces && counts && !count_braces(rest.open_brace & after, rest.close_brace & after))
            return stop();
    }
    depth_ = static_cast<uint16_t>(depth_ + open_delta_);
    return resume_after(line_end, false);
}

Walked WindowWalk::run()
{
    uint64_t at_start = 1;  // the window's first byte begins a line or its leading blanks
    for (size_t pos = 0; pos < len_; pos += 64) {
        QuickMasks m = classify_window<QuickMasks>(text_ + pos, rules_);
        uint64_t valid = valid_from(pos);
        uint64_t line_ends = m.line_end & valid;

        // The first byte of each line's first word: a line start that is no
        // delimiter, or the byte after the blanks that follow a line start.
        uint64_t starts = (line_ends << 1) | at_start;
        uint64_t blanks = m.delimiter & ~m.line_end;
        uint64_t after_blanks;
        bool blanks_run_on = __builtin_add_overflow(starts & blanks, blanks, &after_blanks);
        uint64_t first_bytes = (starts | (after_blanks & ~blanks)) & ~m.delimiter & valid;
        at_start = (line_ends >> 63) | static_cast<uint64_t>(blanks_run_on);

        uint64_t hits = list_word_hits(pos, m.initial & first_bytes);
        uint64_t events = (m.events | hits) & valid;

        // Braces count only in lines whose first word is no comment word:
        // the bits from such a word to its line's end are left out.
        uint64_t opens = 0, closes = 0, uncounted = 0;
        bool next_counts = true;
        if (rules_.braces) {
            uint64_t comment_words = (m.comment_word & first_bytes) | static_cast<uint64_t>(!open_counts_);
            next_counts = !__builtin_sub_overflow(line_ends, comment_words, &uncounted);
            uncounted ^= line_ends;
            opens = m.open_brace & valid & ~uncounted;
            closes = m.close_brace & valid & ~uncounted;
        }

        if (!events) {
            // The whole window at once, when no brace can bring the depth to 0.
            bool braces_safe = true;
            if (opens | closes) {
                int depth = static_cast<int16_t>(static_cast<uint16_t>(depth_ + open_delta_));
                braces_safe = depth > 0 ? __builtin_popcountll(closes) < depth
                                        : depth < 0 && __builtin_popcountll(opens) < -depth;
            }
            if (braces_safe) {
                if (line_ends) {
                    size_t first_end = pos + static_cast<size_t>(__builtin_ctzll(line_ends));
                    if (too_long(first_end)) return stop();
                    int last = 63 - __builtin_clzll(line_ends);
                    uint64_t done = bits_below(last + 1);
                    depth_ = static_cast<uint16_t>(depth_ + open_delta_ + __builtin_popcountll(opens & done) -
                                                   __builtin_popcountll(closes & done));
                    open_delta_ = __builtin_popcountll(opens & ~done) - __builtin_popcountll(closes & ~done);
                    line_start_ = pos + static_cast<size_t>(last) + 1;
                    open_has_word_ = (first_bytes & ~done) != 0;
                } else {
                    open_delta_ += __builtin_popcountll(opens) - __builtin_popcountll(closes);
                    open_has_word_ = open_has_word_ || first_bytes != 0;
                }
                open_counts_ = next_counts;
                if (pos + 64 - line_start_ > line_read_limit) return stop();
                continue;
            }
        }

        // Event by event, with the lines between them.
        uint64_t todo = events | opens | closes;
        uint64_t ends = line_ends;
        for (;;) {
            int next = todo ? __builtin_ctzll(todo) : 64;
            uint64_t ends_before = ends & bits_below(next);
            if (ends_before) {
                size_t first_end = pos + static_cast<size_t>(__builtin_ctzll(ends_before));
                if (too_long(first_end)) return stop();
                depth_ = static_cast<uint16_t>(depth_ + open_delta_);
                open_delta_ = 0;
                line_start_ = pos + 64 - static_cast<size_t>(__builtin_clzll(ends_before));
                ends &= ~ends_before;
            }
            if (next == 64) break;
            uint64_t bit = uint64_t{1} << next;
            todo &= todo - 1;
            if (events & bit) {
                const char* at = text_ + pos + next;
                bool mark = !(hits & bit) && at[0] == rules_.mark_first && at[1] == rules_.mark_second;
                if (!mark) return stop();
                return comment_mark(pos, next, first_bytes, uncounted);
            }
            // A counted brace of a body.
            open_delta_ += (opens & bit) ? 1 : -1;
            if (static_cast<uint16_t>(depth_ + open_delta_) == 0) return stop();
        }
        if (line_ends) {
            int last = 63 - __builtin_clzll(line_ends);
            open_has_word_ = (first_bytes & ~bits_below(last + 1)) != 0;
        } else {
            open_has_word_ = open_has_word_ || first_bytes != 0;
        }
        open_counts_ = next_counts;
        if (pos + 64 - line_start_ > line_read_limit) return stop();
    }
    return stop();
}

}  // namespace

size_t skip_plain_lines(FileScan& scan, const char* text, size_t len)
{
    if (!plain_line_skipping) return 0;
    WalkState state{scan.in_block_comment, scan.file_tagged, scan.detector->pending,
                    static_cast<uint16_t>(scan.detector->brace_depth)};
    size_t taken = 0;
    for (;;) {
        Walked walked = WindowWalk(text + taken, len - taken, state).run();
        taken += walked.taken;
        state.depth = walked.depth;
        state.in_comment = walked.in_comment;
        if (!walked.resume || taken == len) break;
    }
    scan.in_block_comment = state.in_comment;
    scan.detector->brace_depth = static_cast<int16_t>(state.depth);
    return taken;
}

#else

bool plain_line_skipping = false;

size_t skip_plain_lines(FileScan&, const char*, size_t)
{
    return 0;
}

#endif
