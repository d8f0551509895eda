// The plain-line walk's checks of words: whether a word may be one of the
// scanner's list words or the static prefix, an assembler PROC, and
// whether a line whose first word may be one of them is plain after all.
// The first checks look at the first few bytes of a word, which the text's
// padding keeps readable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/letter_case.h"
#include "scan/tokenizer.h"
#include "scan/vocabulary.h"

namespace plain_words_detail {

// Four bytes as one little-endian word, each letter folded to lower case.
constexpr uint32_t folded_word(const char* w)
{
    return static_cast<uint32_t>(static_cast<unsigned char>(fold_case(w[0]))) |
           static_cast<uint32_t>(static_cast<unsigned char>(fold_case(w[1]))) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(fold_case(w[2]))) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(fold_case(w[3]))) << 24;
}

// The four bytes at text as a word, its letters folded (fold_letters_of_word).
inline uint32_t folded_bytes(const char* text)
{
    uint32_t word;
    memcpy(&word, text, sizeof word);
    return fold_letters_of_word(word);
}

// The first four letters, folded, of the list word that begins with each
// letter, found by the letter's low five bits ("word & 31"): 'p' (0x70) and
// 'P' (0x50) differ only in bit 5, so both find entry 16, and the 26
// letters find 26 entries of their own.  A byte that is no letter may find
// a letter's entry, but its word never equals the letter's: a folded byte
// equals a lower-case letter only when it is that letter (letter_case.h).
// An entry no word begins with holds 0, which no folded word equals (every
// folded byte has bit 5 set).
//   text "Proc x"   word 0x636F7250 | 0x20202020 = 0x636F7270 "proc"
//   0x70 & 31 = 16  entry 16 = folded_word("PROC") = 0x636F7270: equal
// Words of three letters (SUB) share an initial with a longer one (STAT)
// and are looked for apart, in short_word.
struct ListWordTable {
    uint32_t word[32];
    uint32_t short_word;  // the first three letters of the three-letter word
};

constexpr void add_list_word(ListWordTable& table, const ListWord& w)
{
    if (w.len == 3) {
        if (table.short_word) throw "one three-letter list word at the most";
        table.short_word = folded_word(w.text) & 0xFFFFFF;  // its fourth byte is the NUL
        return;
    }
    if (w.len < 3) throw "a list word of fewer than three letters";
    uint32_t& entry = table.word[w.text[0] & 31];
    uint32_t four = folded_word(w.text);
    if (entry && entry != four) throw "two list words of one initial begin differently";
    entry = four;
}

// The words of both lists and the static prefix; once the file has a
// record, the top-level code words no longer matter.
constexpr ListWordTable make_list_word_table(bool tagged)
{
    ListWordTable table{};
    for (const ListWord& w : definition_keywords) add_list_word(table, w);
    if (!tagged)
        for (const ListWord& w : top_level_code_words) add_list_word(table, w);
    add_list_word(table, static_prefix);
    return table;
}

constexpr ListWordTable list_words[2] = {make_list_word_table(false), make_list_word_table(true)};
constexpr uint32_t static_prefix_word = folded_word(static_prefix.text);
constexpr uint32_t assembler_word_word = folded_word(assembler_word.text);
static_assert(static_prefix.len == 4 && assembler_word.len == 4, "both are compared as four bytes");

inline bool is_word_delimiter(char c)
{
    return word_delimiters.is_delimiter[static_cast<unsigned char>(c)];
}

// The start of the word after the one at p, or the line feed that ends the
// line first, or len.
inline size_t next_word(const char* text, size_t len, size_t p)
{
    while (p < len && !is_word_delimiter(text[p])) ++p;
    while (p < len && is_word_delimiter(text[p]) && text[p] != '\n') ++p;
    return p;
}

// Whether a "/*" starts anywhere from from to end.
inline bool holds_comment_open(const char* from, const char* end)
{
    for (const char* p = from; p + 1 < end; ++p)
        if (p[0] == comment_open[0] && p[1] == comment_open[1]) return true;
    return false;
}

// Whether the word of len bytes at text is one of words, in any letter case.
template <size_t N>
bool is_one_of_words(const char* text, size_t len, const ListWord (&words)[N])
{
    for (const ListWord& word : words) {
        if (word.len != len) continue;
        size_t i = 0;
        while (i < len && fold_case(text[i]) == fold_case(word.text[i])) ++i;
        if (i == len) return true;
    }
    return false;
}

// Whether only blanks and tabs stand from p to end, where the line's text
// ends, the CR of a CR LF line end aside.
inline bool only_blanks_before(const char* p, const char* end)
{
    if (end[-1] == '\r') --end;
    for (; p < end; ++p)
        if (*p != ' ' && *p != '\t') return false;
    return true;
}

// Where the text of the line that holds the len bytes at text ends: at its
// line feed, or at a NUL before it; nullptr when neither comes.
inline const char* line_text_end(const char* text, size_t len)
{
    const char* end = static_cast<const char*>(memchr(text, '\n', len));
    const char* nul = static_cast<const char*>(memchr(text, '\0', end ? static_cast<size_t>(end - text) : len));
    return nul ? nul : end;
}

}  // namespace plain_words_detail

// Whether the word starting at text may be one of the scanner's list words,
// or the static prefix: its first four letters (three for SUB) decide.
inline bool may_begin_list_word(const char* text, bool tagged)
{
    using namespace plain_words_detail;
    uint32_t word = folded_bytes(text);
    const ListWordTable& table = list_words[tagged ? 1 : 0];
    unsigned listed = static_cast<unsigned>(word == table.word[word & 31]);
    return (listed | static_cast<unsigned>((word & 0xFFFFFF) == table.short_word)) != 0;
}

// Whether the word starting at text begins with the assembler word PROC.
inline bool begins_assembler_word(const char* text)
{
    return plain_words_detail::folded_bytes(text) == plain_words_detail::assembler_word_word;
}

// Of the candidates (first bytes of first words in the window), those that
// begin a list word.
inline uint64_t list_word_hits(const char* window, uint64_t candidates, bool tagged)
{
    uint64_t hits = 0;
    for (; candidates; candidates &= candidates - 1) {
        int at = __builtin_ctzll(candidates);
        hits |= static_cast<uint64_t>(may_begin_list_word(window + at, tagged)) << at;
    }
    return hits;
}

// Of the candidates (first bytes of second words in the window), those
// that begin with "proc" in any letter case.
inline uint64_t proc_hits(const char* window, uint64_t candidates)
{
    uint64_t hits = 0;
    for (; candidates; candidates &= candidates - 1) {
        int at = __builtin_ctzll(candidates);
        hits |= static_cast<uint64_t>(begins_assembler_word(window + at)) << at;
    }
    return hits;
}

// Whether a line whose first word, at first, begins with STAT is plain as
// far as the static prefix goes: the word after it is no list word, the
// word after that does not begin with PROC, and no "/*" can blank a word
// into place.  The rest of the line is walked like any other.
inline bool static_prefix_is_plain(const char* text, size_t len, size_t first, bool tagged)
{
    using namespace plain_words_detail;
    if (folded_bytes(text + first) != static_prefix_word) return false;
    size_t second = next_word(text, len, first);
    if (second >= len) return false;
    if (text[second] != '\n') {
        if (may_begin_list_word(text + second, tagged)) return false;
        size_t third = next_word(text, len, second);
        if (third >= len) return false;
        if (text[third] != '\n' && begins_assembler_word(text + third)) return false;
    }
    const char* end = static_cast<const char*>(memchr(text + first, '\n', len - first));
    return end && !holds_comment_open(text + first, end);
}

// Whether the word starting at text begins with the static prefix.
inline bool begins_static_prefix(const char* text)
{
    return plain_words_detail::folded_bytes(text) == plain_words_detail::static_prefix_word;
}

// Whether a line's first word, the word_len bytes at word, which is not
// the static prefix and stands in a line without "/*", is plain as far as
// that word goes: a word that is none of the list words changes nothing
// (the rest of the line is walked like any other); a definition keyword is
// plain only when only blanks follow it, as no name follows, and the line
// then reaches neither the records nor the detector.  A top-level code
// word counts only while the file has no record.
//   "PROCESS x"   no list word: plain      "PROCEDURE \r"  no name: plain
//   "PROCEDURE Go" a name: not plain       "RETURN"        plain once tagged
inline bool first_word_leaves_line_plain(const char* word, size_t word_len, bool only_blanks_after, bool tagged)
{
    using namespace plain_words_detail;
    if (!tagged && is_one_of_words(word, word_len, top_level_code_words)) return false;
    return only_blanks_after || !is_one_of_words(word, word_len, definition_keywords);
}

// first_word_leaves_line_plain for the first word at word of a line whose
// text ends at end, its line feed or its first NUL.
inline bool first_word_in_line_is_plain(const char* word, const char* end, bool tagged)
{
    using namespace plain_words_detail;
    size_t word_len = 0;
    while (word + word_len < end && !is_word_delimiter(word[word_len])) ++word_len;
    return first_word_leaves_line_plain(word, word_len, only_blanks_before(word + word_len, end), tagged);
}

// Whether a line whose first word, at first, may be one of the list words
// or the static prefix is plain as far as that word goes: the static prefix
// as above, any other word as first_word_leaves_line_plain says.  A "/*"
// anywhere in the line could blank a word into place ("PROC/**/Go"), so
// such a line is left to the full rules.  A NUL ends the word and the
// line's text: "RETU\0x" is RETU, "PROC \0Go" has no name.
inline bool first_word_is_plain(const char* text, size_t len, size_t first, bool tagged)
{
    using namespace plain_words_detail;
    if (begins_static_prefix(text + first)) return static_prefix_is_plain(text, len, first, tagged);
    const char* end = line_text_end(text + first, len - first);
    if (!end || holds_comment_open(text + first, end)) return false;
    return first_word_in_line_is_plain(text + first, end, tagged);
}
