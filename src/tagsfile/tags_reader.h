// Reads a tags file in place and answers lookups by name: the tool's own
// format and the extended Vim format that other tools write.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/letter_case.h"

// The shape of a record, told from its address.  The first six are the
// patterns the tool writes; the last two the addresses of other tools.
enum class TagShape : uint8_t {
    keyword,         // [(s)]KEYWORD[ \t]@NAME, without the static marker
    static_keyword,  // (s)KEYWORD[ \t]@NAME
    assembler,       // NAME[ \t]@PROC
    c_function,      // the defining line, "*[]{}" made "?"
    file,            // empty pattern: the file itself
    other,           // holds "[ \t]@" but fits neither keyword nor assembler
    search_line,     // /^LINE$/ or ?^LINE$?: the line itself, escaped, perhaps after a line number
    line_number,     // a line number alone
};

// What a record names, from the kind field of the extended format (a
// single letter or a word); unknown for the tool's own records, which
// carry none.
enum class TagKind : uint8_t {
    unknown,
    function,
    prototype,
    method,
    variable,
    constant,  // a macro or a constant
    structure,
    union_type,
    enumeration,
    enumerator,
    type_name,  // a typedef or another type alias
    member,
    class_type,
    interface,
    namespace_name,
    module,
    label,
    file,
};

// One record: views into the text of its TagsIndex.
struct TagsRecord {
    std::string_view name;
    std::string_view file;
    // The tool's pattern; for a search address the text between the
    // delimiters without the anchors, its escapes ("\/", "\\") still in.
    std::string_view pattern;
    TagShape shape = TagShape::file;
    TagKind kind = TagKind::unknown;
    uint32_t line = 0;            // 1-based, of a line-number address; 0 for none
    bool starts_line = false;     // a search address anchored by '^'
    bool ends_line = false;       // a search address anchored by '$'
    bool search_backward = false;  // ?...?: the last line that fits
};

// The order the records of a tags file are in: the tool's (letters folded
// to small ones), or what a "!_TAG_FILE_SORTED" header says: 0 none, 1 by
// bytes, 2 with letters folded to capitals.
enum class TagsOrder : uint8_t { unsorted, bytes, folded, folded_to_capitals };

// Tables made by one walk over the records, at the first lookup that
// needs them: whether the records are really in the order the file
// states, the record offsets by name when they are not, and those of
// qualified names by their last part.
struct TagsTables {
    bool in_order = true;
    std::vector<uint32_t> by_name;       // only when not in order: by folded name, then offset
    std::vector<uint32_t> by_last_part;  // only qualified names, by folded last part, then offset
};

// A tags file searched in place: records are known by the byte offset of
// their line in the text, and a lookup in a file in its stated order is a
// binary search over its lines.  Texts of 4 GiB and more are cut there.
struct TagsIndex {
    // Keeps the text alive: a mapping of the file or a string.
    std::shared_ptr<const void> owner;
    std::string_view text;  // up to a Ctrl-Z byte
    uint32_t body = 0;      // the offset after the header lines at the top
    TagsOrder order = TagsOrder::folded;
    // Made at the first lookup that needs them, so that reading a tags
    // file costs only its header; an index is used by one thread at a time.
    mutable std::shared_ptr<const TagsTables> tables;
};

constexpr uint32_t no_record = UINT32_MAX;

// An index over bytes that owner keeps alive.  Lines that are no record are
// passed over: blank lines, "!_TAG_" header lines, lines without two TABs,
// and lines whose name is empty or holds a character that is no name
// character, or whose file is empty.  CR bytes at a line end are dropped and
// a Ctrl-Z byte ends the file, as the tool's own text-mode reading does.
TagsIndex index_tags_text(std::shared_ptr<const void> owner, std::string_view text);
// The same over a string it takes.
TagsIndex read_tags_text(std::string text);

// The record whose line begins at offset; nothing when that is no
// record's line.
bool record_at(const TagsIndex& index, uint32_t offset, TagsRecord& record);

// The records in file order: next() gives the offset of each and fills in
// the record, then no_record; next_name() the same with only the name,
// which spares reading the address and fields.  A walk over a part takes
// the records whose lines begin in [from, to), from a line start.
class RecordWalk {
public:
    explicit RecordWalk(const TagsIndex& index) : index_(index), at_(index.body), to_(index.text.size()) {}
    RecordWalk(const TagsIndex& index, size_t from, size_t to)
        : index_(index), at_(from), to_(std::min(to, index.text.size()))
    {
    }
    uint32_t next(TagsRecord& record);
    uint32_t next_name(std::string_view& name);

private:
    const TagsIndex& index_;
    size_t at_;
    size_t to_;
};

// The record a line of a tags file holds (without its line end).
bool parse_record_line(std::string_view line, TagsRecord& record);

// The shape of a record with this tag name and pattern of the tool.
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
constexpr bool is_tag_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '~';
}

// The part of a qualified name after its last "::"; the whole name when it
// has none.
std::string_view last_name_part(std::string_view name);

// Comparisons with letter case folded by the tool's one fold (fold_case).
int compare_folded(std::string_view a, std::string_view b);
bool equal_nocase(std::string_view a, std::string_view b);
bool starts_with_nocase(std::string_view text, std::string_view prefix);
bool contains_nocase(std::string_view text, std::string_view part);

// The tables of an index, made when first asked for, in as many parts as
// text_parts_for gives for its size.
const TagsTables& tables_of(const TagsIndex& index);
// The tables made by one walk over the records in this many parts at once,
// each part on a thread of its own: the same tables for any number.
std::shared_ptr<const TagsTables> make_tables(const TagsIndex& index, size_t parts);

// Record offsets, in file order, whose name equals name exactly, or whose
// last part does; with ignore_case the comparisons fold letter case.
std::vector<uint32_t> find_tags(const TagsIndex& index, std::string_view name, bool ignore_case);

// Record offsets whose name begins with prefix in any letter case, at most
// limit of them: in the order of the names in the file (for a file sorted
// by bytes, each letter-case spelling of the prefix in turn).
std::vector<uint32_t> find_tags_with_prefix(const TagsIndex& index, std::string_view prefix,
                                            size_t limit);
