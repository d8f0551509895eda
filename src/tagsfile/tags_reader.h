// Reads a tags file of the tool into records and answers lookups by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/letter_case.h"

// The shape of a record, told from its pattern as the tool writes it.
enum class TagShape : uint8_t {
    keyword,         // [(s)]KEYWORD[ \t]@NAME, without the static marker
    static_keyword,  // (s)KEYWORD[ \t]@NAME
    assembler,       // NAME[ \t]@PROC
    c_function,      // the defining line, "*[]{}" made "?"
    file,            // empty pattern: the file itself
    other,           // holds "[ \t]@" but fits neither keyword nor assembler
};

// One record: views into the text of its TagsIndex.
struct TagsRecord {
    std::string_view name;
    std::string_view file;
    std::string_view pattern;
    TagShape shape;
};

// A whole tags file read into memory.  The records keep the order of the
// file; the two lookup tables hold record numbers sorted by name and by the
// last part of a qualified name, both without regard to letter case, so
// that every lookup is a binary search.
struct TagsIndex {
    // Held apart so that the views stay valid when the index is moved.
    std::shared_ptr<const std::string> text;
    std::vector<TagsRecord> records;
    std::vector<uint32_t> by_name;       // sorted by folded name, then record number
    std::vector<uint32_t> by_last_part;  // only qualified names, by folded last part
};

// Reads the bytes of a tags file.  Lines that are no record are passed over:
// blank lines, "!_TAG_" header lines of other tools, lines without two TABs,
// and lines whose name is empty or holds a character that is no name
// character.  CR bytes at a line end are dropped and a Ctrl-Z byte ends the
// file, as the tool's own text-mode reading does.
TagsIndex read_tags_text(std::string text);

// The shape of a record with this tag name and pattern.
TagShape tag_shape(std::string_view name, std::string_view pattern);

// A pattern split around its first "[ \t]@": for keyword records the keyword
// (without "(s)") and the name, for assembler records the name and PROC.
struct PatternSides {
    std::string_view left;
    std::string_view right;
};
PatternSides split_pattern(std::string_view name, std::string_view pattern);

// The six characters that stand for a run of blanks and TABs in a pattern.
constexpr std::string_view pattern_blanks = "[ \\t]@";
constexpr std::string_view pattern_static_marker = "(s)";

// A name character of the tool: an ASCII letter or digit, '_', ':' or '~'.
bool is_tag_name_char(char c);

// The part of a qualified name after its last "::"; the whole name when it
// has none.
std::string_view last_name_part(std::string_view name);

// Comparisons with letter case folded by the tool's one fold (fold_case).
bool equal_nocase(std::string_view a, std::string_view b);
bool starts_with_nocase(std::string_view text, std::string_view prefix);
bool contains_nocase(std::string_view text, std::string_view part);

// Record numbers, in file order, whose name equals name exactly, or whose
// last part does; with ignore_case the comparisons fold letter case.
std::vector<uint32_t> find_tags(const TagsIndex& index, std::string_view name, bool ignore_case);

// Record numbers, in name order, whose name begins with prefix in any letter
// case; at most limit of them.
std::vector<uint32_t> find_tags_with_prefix(const TagsIndex& index, std::string_view prefix,
                                            size_t limit);
