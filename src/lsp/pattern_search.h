// Finds the line a tags record describes, with the meaning the Vim plugin
// gives its pattern.
#pragma once

#include <cstddef>
#include <string_view>

#include "tagsfile/tags_reader.h"

// True when the record's pattern describes this line (without its line end):
//   keyword     the keyword as written, blanks, the name as a whole name,
//               first on the line after blanks or after the end of a block
//               comment; with "(s)" after a first word that begins with STAT
//   assembler   the name, blanks and PROC as written, placed the same way
//   C/C++       the line begins with the pattern, where '?' is any one
//               character and a run of blanks may stand for blanks and
//               block comments (the tool blanks a comment before the name),
//               and goes on only with what the tool trims ("*[]{}?",
//               blanks, CR) and perhaps a block comment
//   other       the pattern anywhere in the line
// Everything is case-sensitive; "[ \t]@" is any run of blanks and TABs.
// A file record's empty pattern describes no line (it means the first).
bool pattern_matches_line(const TagsRecord& record, std::string_view line);

// The 0-based number of the line the record describes, in a whole text: the
// first line its pattern matches; when none does (the file changed since
// the run), the first line that holds the name as a whole word; else the
// first line.  Only the lines that hold the name are looked at, since every
// line a keyword, assembler or C/C++ pattern describes holds it; for a
// pattern of no shape the tool writes, those that hold its longest run of
// plain text.  The line's text is returned with its number.
struct FoundLine {
    size_t number;
    std::string_view text;
};
FoundLine find_record_line_in_text(const TagsRecord& record, std::string_view text);

// The line of text that begins at start, with its number.
FoundLine line_starting_at(std::string_view text, size_t start);

// The byte offset and length of the name on a line: its first occurrence
// as a whole word, else its first occurrence, else an empty span at 0.
struct NameSpan {
    size_t offset;
    size_t length;
};
NameSpan find_name_on_line(std::string_view name, std::string_view line);

// Lines longer than this are never taken for a definition: the tool reads
// lines in pieces of 999 characters, so no definition it records needs one,
// and it bounds the work on a binary file or a minified source.
constexpr size_t longest_matched_line = 4096;
