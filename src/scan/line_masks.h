// Sorts the bytes of a 64-byte window of source text into the classes that
// the plain-line skipper needs, one bit per byte, 32 bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/byte_vector.h"
#include "platform/letter_case.h"
#include "scan/vocabulary.h"

#if BRAMBLEX_AVX2_VECTORS
#define BRAMBLEX_LINE_MASKS 1
#endif

// The bytes of one window; the classifiers below read a little past it.
constexpr size_t window_bytes = 64;
// classify_window looks at the three bytes after each byte (a comment mark
// and the word "proc" are classified at their first byte), so it reads
// text[0] to text[66]; classify_quick and classify_braces read one byte
// after the window.
constexpr size_t full_masks_read_past_window = 3;

// Bit i of each mask stands for byte i of the window.  The quick masks are
// those of every window; the full ones those of the rest of a line with a
// comment mark.
struct QuickMasks {
    uint64_t line_end = 0;
    uint64_t delimiter = 0;  // not in a comment
    uint64_t events = 0;     // special bytes and the comment mark of the state
    uint64_t initial = 0;    // not in a comment
    uint64_t braces = 0;     // '{' or '}'; only with C/C++ parsing on and nothing pending
    uint64_t parens = 0;     // '(', likewise
};

// The braces and the '(' of a window apart, and the bytes that begin a
// comment word: '*', ';' or the first '/' of "//".
struct BraceMasks {
    uint64_t open_brace = 0;
    uint64_t close_brace = 0;
    uint64_t open_paren = 0;
    uint64_t comment_word = 0;
};

struct WindowMasks {
    uint64_t line_end = 0;     // LF
    uint64_t delimiter = 0;    // blank, tab, CR or LF: the bytes between words
    uint64_t hard = 0;         // NUL, Ctrl-Z, or a CR not part of a CR LF line end
    uint64_t special = 0;      // a hard byte, or another that sends its line to the full rules
    uint64_t comment_open = 0;   // the '/' of "/*"
    uint64_t comment_close = 0;  // the '*' of "*/"
    // Only with MaskRules::braces:
    uint64_t open_brace = 0;   // '{'
    uint64_t close_brace = 0;  // '}'
};

// A set of bytes of which no two share their low four bits, as a table of
// sixteen entries: byte b (below 0x80) is in the set when entry b & 15 is b.
// 0xFF marks an entry with no member.
struct NibbleSet {
    uint8_t entry[16];
};

// Every byte of members is a member, NUL bytes included.  Two members that
// share their low four bits cannot both be in one set: building such a set
// in a constant expression fails to compile.
constexpr NibbleSet make_nibble_set(std::string_view members)
{
    NibbleSet set{};
    for (uint8_t& e : set.entry) e = 0xFF;
    for (char c : members) {
        uint8_t b = static_cast<uint8_t>(c);
        if (b >= 0x80 || (set.entry[b & 15] != 0xFF && set.entry[b & 15] != b))
            throw "a nibble set holds one byte below 0x80 for each value of the low four bits";
        set.entry[b & 15] = b;
    }
    return set;
}

// Every byte of the literal is a member, NUL bytes included.
template <size_t N>
constexpr NibbleSet make_nibble_set(const char (&members)[N])
{
    return make_nibble_set(std::string_view(members, N - 1));
}

// What the window's special bytes are in one state of the file's scan.
struct MaskRules {
    NibbleSet specials;      // single special bytes besides the hard ones
    char extra_special;      // one more, or a repeat of one of them
    bool braces;             // the braces apart are wanted
    bool words;              // "proc" in any letter case is special
};

// Blank, tab, LF, CR: the word delimiters.
constexpr NibbleSet delimiter_set = make_nibble_set(word_delimiter_chars);

// The bytes that end a line's text or the file's: NUL and Ctrl-Z.
constexpr char text_end_bytes[] = {'\0', text_end_byte, '\0'};
constexpr std::string_view text_end_chars(text_end_bytes, 2);

// The special bytes of each state of a file's scan, besides the comment
// mark that classify_quick adds: the bytes that end a line's or the file's
// text; at file level with C/C++ parsing on also the braces and '(', and
// with a name pending the braces and '#' (and ';', which shares its low
// four bits with '{' and is added apart).
constexpr char file_level_chars[] = {'\0', text_end_byte, open_brace, close_brace, open_paren};
constexpr char pending_chars[] = {'\0', text_end_byte, open_brace, close_brace, hash_sign};
constexpr NibbleSet text_end_specials = make_nibble_set(text_end_chars);
constexpr NibbleSet file_level_specials = make_nibble_set(std::string_view(file_level_chars, sizeof file_level_chars));
constexpr NibbleSet pending_specials = make_nibble_set(std::string_view(pending_chars, sizeof pending_chars));

#if BRAMBLEX_LINE_MASKS

// True when this processor runs the vector classifier and the walk over
// its masks, which uses BMI2 besides.
inline bool line_masks_supported()
{
    return avx2_supported() && __builtin_cpu_supports("bmi2");
}

namespace line_masks_detail {

[[gnu::target("avx2"), gnu::always_inline]] inline ByteTable32 table_of(const NibbleSet& set)
{
    return table32(set.entry);
}

// The bytes that are members of the set: each byte looks up the table
// entry of its low four bits and is a member when the entry is the byte
// itself.  With the set "{}(" (entries 0xB '{', 0xD '}', 0x8 '('):
//   byte     'k'  '{'  '('  '+'  0xFB
//   & 15      B    B    8    B    (bit 7 set)
//   entry    '{'  '{'  '('  '{'   0 (pshufb yields 0 for a byte >= 0x80)
//   equal     -    x    x    -    -
// A byte of 0x80 or more looks up 0, which it never equals.
[[gnu::target("avx2"), gnu::always_inline]] inline ByteVector32 member_of(ByteVector32 bytes, ByteTable32 table)
{
    return bytes_equal(lookup_by_low_nibble(table, bytes), bytes);
}

[[gnu::target("avx2"), gnu::always_inline]] inline ByteVector32 equals(ByteVector32 bytes, char c)
{
    return bytes_equal(bytes, c);
}

[[gnu::target("avx2"), gnu::always_inline]] inline ByteVector32 load(const char* p)
{
    return load_bytes32(p);
}

[[gnu::target("avx2"), gnu::always_inline]] inline uint64_t bits(ByteVector32 hits)
{
    return hit_bits(hits);
}

constexpr NibbleSet hard_set = make_nibble_set(text_end_chars);

// The assembler word folded, whose first byte classify_half marks.
constexpr char proc_0 = fold_case(assembler_word.text[0]), proc_1 = fold_case(assembler_word.text[1]),
               proc_2 = fold_case(assembler_word.text[2]), proc_3 = fold_case(assembler_word.text[3]);
static_assert(assembler_word.len == 4, "the word is compared byte by byte below");

// The masks of the 32 bytes at p, placed at bit shift of out.
[[gnu::target("avx2"), gnu::always_inline]] inline void classify_half(const char* p, const MaskRules& rules,
                                                                      int shift, WindowMasks& out)
{
    // OR 0x20 folds letters (platform/letter_case.h, fold_letters_of_word).
    const ByteVector32 lower = splat32(fold_bit);
    ByteVector32 b = load(p);
    ByteVector32 next = load(p + 1);
    ByteVector32 slash = equals(b, comment_open[0]);
    ByteVector32 star = equals(b, comment_open[1]);
    // A CR that is not part of a CR LF line end is dropped on reading and so
    // joins the bytes around it.
    ByteVector32 lone_cr = without(equals(b, '\r'), equals(next, '\n'));
    ByteVector32 hard = member_of(b, table_of(hard_set)) | lone_cr;
    ByteVector32 special = member_of(b, table_of(rules.specials)) | equals(b, rules.extra_special);
    special = special | hard;
    ByteVector32 folded = b | lower;
    if (rules.words) {
        ByteVector32 r = next | lower;
        ByteVector32 o = load(p + 2) | lower;
        ByteVector32 c = load(p + 3) | lower;
        ByteVector32 proc = (equals(folded, proc_0) & equals(r, proc_1)) & (equals(o, proc_2) & equals(c, proc_3));
        special = special | proc;
    }
    out.line_end |= bits(equals(b, '\n')) << shift;
    out.delimiter |= bits(member_of(b, table_of(delimiter_set))) << shift;
    out.hard |= bits(hard) << shift;
    out.special |= bits(special) << shift;
    out.comment_open |= bits(slash & equals(next, comment_open[1])) << shift;
    out.comment_close |= bits(star & equals(next, comment_close[1])) << shift;
    if (rules.braces) {
        out.open_brace |= bits(equals(b, open_brace)) << shift;
        out.close_brace |= bits(equals(b, close_brace)) << shift;
    }
}

}  // namespace line_masks_detail

// The states of a file's scan that have quick masks of their own: in a
// block comment; outside one with C/C++ parsing off; with C/C++ parsing on
// and nothing pending, at any depth, where braces are counted and a '('
// acts only at depth 0; and with a name pending, where ';' is special too.
enum class WalkKind { comment, code, c_code, pending };

// The tables of the quick masks, loaded once for a walk.
struct QuickTables {
    ByteTable32 specials;    // single special bytes
    ByteTable32 initials;    // lower-case initials of the list words
    ByteTable32 delimiters;
    ByteTable32 braces;
};

constexpr char brace_chars[] = {open_brace, close_brace, '\0'};
constexpr NibbleSet brace_set = make_nibble_set(brace_chars);

[[gnu::target("avx2")]] inline QuickTables quick_tables(const NibbleSet& specials, const NibbleSet& initials)
{
    return QuickTables{line_masks_detail::table_of(specials), line_masks_detail::table_of(initials),
                       line_masks_detail::table_of(delimiter_set), line_masks_detail::table_of(brace_set)};
}

namespace line_masks_detail {

template <WalkKind kind>
[[gnu::target("avx2"), gnu::always_inline]] inline void classify_half_quick(const char* p, const QuickTables& tables,
                                                                            int shift, QuickMasks& out)
{
    constexpr bool words = kind != WalkKind::comment;
    // Inside a comment only its end is looked for, outside only a start.
    constexpr char mark_first = words ? comment_open[0] : comment_close[0];
    constexpr char mark_second = words ? comment_open[1] : comment_close[1];
    const ByteVector32 lower = splat32(fold_bit);
    ByteVector32 b = load(p);
    ByteVector32 next = load(p + 1);
    ByteVector32 lone_cr = without(equals(b, '\r'), equals(next, '\n'));
    ByteVector32 mark = equals(b, mark_first) & equals(next, mark_second);
    ByteVector32 events = member_of(b, tables.specials) | (lone_cr | mark);
    if constexpr (kind == WalkKind::pending) events = events | equals(b, semicolon);
    out.line_end |= bits(equals(b, '\n')) << shift;
    if constexpr (words) {
        ByteVector32 folded = b | lower;
        out.delimiter |= bits(member_of(b, tables.delimiters)) << shift;
        out.initial |= bits(member_of(folded, tables.initials)) << shift;
    }
    out.events |= bits(events) << shift;
    if constexpr (kind == WalkKind::c_code) {
        out.braces |= bits(member_of(b, tables.braces)) << shift;
        out.parens |= bits(equals(b, open_paren)) << shift;
    }
}

[[gnu::target("avx2"), gnu::always_inline]] inline void classify_half_braces(const char* p, int shift,
                                                                             BraceMasks& out)
{
    ByteVector32 b = load(p);
    ByteVector32 next = load(p + 1);
    out.open_brace |= bits(equals(b, open_brace)) << shift;
    out.close_brace |= bits(equals(b, close_brace)) << shift;
    out.open_paren |= bits(equals(b, open_paren)) << shift;
    // The first bytes of the comment words (vocabulary.h, is_comment_word).
    ByteVector32 word = (equals(b, comment_word_star) | equals(b, comment_word_semicolon)) |
                        (equals(b, comment_word_slash) & equals(next, comment_word_slash));
    out.comment_word |= bits(word) << shift;
}

}  // namespace line_masks_detail

// The quick masks of the 64 bytes at text, which must be followed by one
// more readable byte.  Its events are the special bytes of the state (in
// tables.specials, and ';' with a name pending), a CR not part of a CR LF,
// and the comment mark of the state.
template <WalkKind kind>
[[gnu::target("avx2"), gnu::always_inline]] inline QuickMasks classify_quick(const char* text,
                                                                            const QuickTables& tables)
{
    QuickMasks masks;
    line_masks_detail::classify_half_quick<kind>(text, tables, 0, masks);
    line_masks_detail::classify_half_quick<kind>(text + 32, tables, 32, masks);
    return masks;
}

// The full masks of the 64 bytes at text; text[64] to text[66]
// (full_masks_read_past_window) must be readable too, since a byte's class
// may depend on the bytes after it.
[[gnu::target("avx2"), gnu::always_inline]] inline WindowMasks classify_window(const char* text,
                                                                                const MaskRules& rules)
{
    WindowMasks masks;
    line_masks_detail::classify_half(text, rules, 0, masks);
    line_masks_detail::classify_half(text + 32, rules, 32, masks);
    return masks;
}

// The word delimiters among the 64 bytes at text.
[[gnu::target("avx2"), gnu::always_inline]] inline uint64_t classify_delimiters(const char* text)
{
    using namespace line_masks_detail;
    const ByteTable32 table = table_of(delimiter_set);
    return bits(member_of(load(text), table)) | bits(member_of(load(text + 32), table)) << 32;
}

// The '/' of each "/*" and the '*' of each "*/" among the 64 bytes at
// text, which must be followed by one more readable byte.
struct CommentMarkMasks {
    uint64_t opens = 0;
    uint64_t closes = 0;
};

[[gnu::target("avx2"), gnu::always_inline]] inline CommentMarkMasks classify_comment_marks(const char* text)
{
    using namespace line_masks_detail;
    ByteVector32 slash_low = equals(load(text), '/'), slash_high = equals(load(text + 32), '/');
    ByteVector32 star_next_low = equals(load(text + 1), '*'), star_next_high = equals(load(text + 33), '*');
    ByteVector32 star_low = equals(load(text), '*'), star_high = equals(load(text + 32), '*');
    ByteVector32 slash_next_low = equals(load(text + 1), '/'), slash_next_high = equals(load(text + 33), '/');
    static_assert(comment_open[0] == '/' && comment_open[1] == '*' && comment_close[0] == '*' &&
                      comment_close[1] == '/',
                  "the marks are compared byte by byte");
    return CommentMarkMasks{bits(slash_low & star_next_low) | bits(slash_high & star_next_high) << 32,
                            bits(star_low & slash_next_low) | bits(star_high & slash_next_high) << 32};
}

// The CRs, the line feeds and the bytes that end a text (NUL, Ctrl-Z)
// among the 64 bytes at text.
struct CrLineMasks {
    uint64_t cr = 0;
    uint64_t line_end = 0;
    uint64_t text_end = 0;
};

[[gnu::target("avx2"), gnu::always_inline]] inline CrLineMasks classify_cr_lines(const char* text)
{
    using namespace line_masks_detail;
    ByteVector32 low = load(text), high = load(text + 32);
    const ByteTable32 ends = table_of(hard_set);
    return CrLineMasks{bits(equals(low, '\r')) | bits(equals(high, '\r')) << 32,
                       bits(equals(low, '\n')) | bits(equals(high, '\n')) << 32,
                       bits(member_of(low, ends)) | bits(member_of(high, ends)) << 32};
}

// The NUL and the Ctrl-Z bytes among the 64 bytes at text.
struct TextEndMasks {
    uint64_t nul = 0;
    uint64_t ctrl_z = 0;
};

[[gnu::target("avx2"), gnu::always_inline]] inline TextEndMasks classify_text_ends(const char* text)
{
    using namespace line_masks_detail;
    ByteVector32 low = load(text), high = load(text + 32);
    return TextEndMasks{bits(equals(low, '\0')) | bits(equals(high, '\0')) << 32,
                        bits(equals(low, text_end_byte)) | bits(equals(high, text_end_byte)) << 32};
}

// The brace masks of the 64 bytes at text, which must be followed by one
// more readable byte.
[[gnu::target("avx2"), gnu::always_inline]] inline BraceMasks classify_braces(const char* text)
{
    BraceMasks masks;
    line_masks_detail::classify_half_braces(text, 0, masks);
    line_masks_detail::classify_half_braces(text + 32, 32, masks);
    return masks;
}

#endif
