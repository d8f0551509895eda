// The words and characters the scanner reacts to, defined once: the line
// rules, the plain-line skipper and its masks, the tokeniser and the byte
// searches are all built from them.
#pragma once

#include <cstddef>
#include <string_view>

// A word of a list, with its length, so that only words of a token's
// length are compared with it.  Words are written in capitals and matched
// in any letter case.
struct ListWord {
    const char* text;
    size_t len;
};

// The first word of an xBase or BASIC definition; the name follows it.
inline constexpr ListWord definition_keywords[] = {
    {"PROC", 4}, {"PROCEDURE", 9}, {"FUNC", 4}, {"FUNCTION", 8}, {"SUB", 3}};
// The first words of code at file level, which give a file with no record
// yet its file record.
inline constexpr ListWord top_level_code_words[] = {{"RETU", 4}, {"RETURN", 6}, {"QUIT", 4}};
// The second word of an assembler definition, after the name.
inline constexpr ListWord assembler_word = {"PROC", 4};
// A first word that begins with it makes the definition after it static.
inline constexpr ListWord static_prefix = {"STAT", 4};

// The bytes between words; a name after a definition keyword also ends at
// a '('.
inline constexpr std::string_view word_delimiter_chars = " \t\n\r";
inline constexpr char name_end_char = '(';

// A line whose first word begins with '*', ';' or "//" is a comment line:
// no rule acts on it.
inline constexpr char comment_word_star = '*';
inline constexpr char comment_word_semicolon = ';';
inline constexpr char comment_word_slash = '/';  // twice

// text must be readable one byte past a first byte that is a slash: in a
// NUL-terminated line a word's next byte always is.
inline bool is_comment_word(const char* text)
{
    return text[0] == comment_word_star || text[0] == comment_word_semicolon ||
           (text[0] == comment_word_slash && text[1] == comment_word_slash);
}

// Block comments, which may span lines.
inline constexpr char comment_open[] = "/*";
inline constexpr char comment_close[] = "*/";

// The characters the C/C++ detector reacts to.
inline constexpr char open_paren = '(';
inline constexpr char open_brace = '{';
inline constexpr char close_brace = '}';
inline constexpr char semicolon = ';';
inline constexpr char hash_sign = '#';

// Bytes after which the reader's text of a line is no longer plain text: a
// NUL ends the line's text, a Ctrl-Z the file's.
inline constexpr char text_end_byte = 0x1A;
