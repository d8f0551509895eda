// Arbitrary bytes as a tags file of any format and as a source file:
// reading, the lookups and the server's search for each record's place
// must never crash; every record must be found again by its own name and
// its prefix, whether the file is searched in place or through the tables
// of one out of its stated order; the place must lie on a line of the
// source (on the line found over its lines, for a pattern that holds its
// name, as the tool's do, for one of no known shape, and for the addresses
// of other tools); the search of workspace symbols must find exactly the
// names that hold its query; and the tables and folded names made in parts
// must be those made in one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lsp/pattern_search.h"
#include "lsp/source_text.h"
#include "lsp/symbol_search.h"
#include "lsp/tags_set.h"
#include "reference_line_search.h"
#include "tagsfile/tags_reader.h"

namespace {

// The matches of a query are the records whose name holds it in any letter
// case, each once, in record order.
void check_symbol_search(const TagsIndex& index, std::string_view query)
{
    FoldedNames folded = fold_names(index);
    std::vector<SymbolMatch> found = match_symbols(folded, query);
    size_t next = 0;
    TagsRecord record;
    uint32_t number = 0;
    for (RecordWalk walk(index); walk.next(record) != no_record; ++number) {
        bool holds = contains_nocase(record.name, query);
        bool listed = next < found.size() && found[next].record == number;
        if (holds != listed) invariant_failed("a symbol search that differs from a plain one", std::string(query));
        if (listed) ++next;
    }
    if (next != found.size()) invariant_failed("symbols listed twice or out of order", std::string(query));
}

// The tables and the folded names come out the same when the records are
// walked in parts at once.
void check_parts(const TagsIndex& index)
{
    std::shared_ptr<const TagsTables> whole = make_tables(index, 1);
    std::shared_ptr<const TagsTables> cut = make_tables(index, 3);
    if (cut->in_order != whole->in_order || cut->by_name != whole->by_name || cut->by_last_part != whole->by_last_part)
        invariant_failed("other tables from a walk in parts", "");
    FoldedNames folded = fold_names(index);
    FoldedNames folded_in_parts = fold_names(index, 3);
    if (folded_in_parts.text != folded.text || folded_in_parts.start != folded.start ||
        folded_in_parts.offset != folded.offset)
        invariant_failed("other folded names from a walk in parts", "");
}

// The record at offset is found by its name, exactly and in any letter
// case, and by the first two letters of its name.
void check_lookups(const TagsIndex& index, uint32_t offset, const TagsRecord& record)
{
    std::string name(record.name);
    for (bool ignore_case : {false, true}) {
        std::vector<uint32_t> found = find_tags(index, name, ignore_case);
        if (std::find(found.begin(), found.end(), offset) == found.end())
            invariant_failed("a record not found by its name", name);
        if (!std::is_sorted(found.begin(), found.end())) invariant_failed("records out of file order", name);
        TagsRecord other;
        for (uint32_t at : found) {
            if (!record_at(index, at, other)) invariant_failed("a lookup that gives no record", name);
            bool fits = ignore_case ? equal_nocase(other.name, name) || equal_nocase(last_name_part(other.name), name)
                                    : other.name == name || last_name_part(other.name) == name;
            if (!fits) invariant_failed("a record found by another name", name);
        }
    }
    std::string prefix = name.substr(0, 2);
    std::vector<uint32_t> with_prefix = find_tags_with_prefix(index, prefix, SIZE_MAX);
    if (std::find(with_prefix.begin(), with_prefix.end(), offset) == with_prefix.end())
        invariant_failed("a record not found by its prefix", name);
}

void check_place(const TagsRecord& record, const SourceText& source, std::string_view source_bytes)
{
    size_t line = reference_record_line(record, source.lines);
    if (line != 0 && line >= source.lines.size()) invariant_failed("a line beyond the source", std::to_string(line));
    // The server's search, over the whole text: the line it finds is a
    // line of the source, with its text.
    FoundLine found_line = find_record_line_in_text(record, source_bytes);
    if (found_line.number != 0 && found_line.number >= source.lines.size())
        invariant_failed("a line found beyond the source", std::to_string(found_line.number));
    if (found_line.number < source.lines.size() && found_line.text != source.lines[found_line.number])
        invariant_failed("a line found with another line's text", std::to_string(found_line.number));
    // It looks only at lines that hold the name, as every line does that
    // a pattern holding the name describes (the tool writes no other), or
    // for a pattern of no known shape at those that hold its longest plain
    // run; an address of another tool is found the same over both.
    bool pattern_holds_name = record.pattern.find(record.name) != std::string_view::npos;
    bool plain = std::none_of(record.pattern.begin(), record.pattern.end(),
                              [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    bool same_either_way = record.shape == TagShape::file || record.shape == TagShape::other ||
                           record.shape == TagShape::line_number || (record.shape == TagShape::search_line && plain);
    if ((pattern_holds_name || same_either_way) && found_line.number != line)
        invariant_failed("another line found over the whole text", std::string(record.name));
    // The place answered: on the line found, its columns within it.
    Place place = place_in(record, source_bytes);
    if (place.line != found_line.number) invariant_failed("a place on another line", std::string(record.name));
    size_t line_columns = utf16_column(found_line.text, found_line.text.size());
    if (place.start > place.end || place.end > line_columns)
        invariant_failed("a name beyond its line", std::string(record.name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Up to the first NUL byte the tags file, after it the source file.
    size_t split = bytes.find('\0');
    std::string tags = bytes.substr(0, split);
    std::string source_bytes = split == std::string::npos ? tags : bytes.substr(split + 1);
    TagsIndex index = read_tags_text(tags);
    SourceText source = split_source_text(source_bytes);
    const char* begin = index.text.data();
    const char* end = begin + index.text.size();
    size_t checked = 0;
    std::string last_name;
    TagsRecord record;
    for (RecordWalk walk(index); checked < 64; ++checked) {
        uint32_t offset = walk.next(record);
        if (offset == no_record) break;
        if (record.name.data() < begin || record.pattern.data() + record.pattern.size() > end)
            invariant_failed("a record outside the text", std::string(record.name));
        for (char c : record.name)
            if (!is_tag_name_char(c)) invariant_failed("a name character that is none", std::string(record.name));
        check_lookups(index, offset, record);
        check_place(record, source, source_bytes);
        last_name = record.name;
    }
    check_parts(index);
    check_symbol_search(index, source_bytes.substr(0, 3));
    if (!last_name.empty()) check_symbol_search(index, last_name.substr(1, 2));
    return 0;
}
