// Arbitrary bytes as a tags file and as a source file: reading, the
// lookups and the search for each record's line must never crash, and
// every record must be found again by its own name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "lsp/pattern_search.h"
#include "lsp/source_text.h"
#include "tagsfile/tags_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Up to the first NUL byte the tags file, after it the source file.
    size_t split = bytes.find('\0');
    std::string tags = bytes.substr(0, split);
    std::string source_bytes = split == std::string::npos ? tags : bytes.substr(split + 1);
    TagsIndex index = read_tags_text(tags);
    SourceText source = split_source_text(source_bytes);
    const char* begin = index.text->data();
    const char* end = begin + index.text->size();
    size_t checked = 0;
    for (uint32_t number = 0; number < index.records.size() && checked < 64; ++number, ++checked) {
        const TagsRecord& record = index.records[number];
        if (record.name.data() < begin || record.pattern.data() + record.pattern.size() > end)
            invariant_failed("a record outside the text", std::string(record.name));
        for (char c : record.name)
            if (!is_tag_name_char(c)) invariant_failed("a name character that is none", std::string(record.name));
        std::vector<uint32_t> found = find_tags(index, record.name, false);
        if (std::find(found.begin(), found.end(), number) == found.end())
            invariant_failed("a record not found by its name", std::string(record.name));
        size_t line = find_record_line(record, source.lines);
        if (line != 0 && line >= source.lines.size()) invariant_failed("a line beyond the source", std::to_string(line));
        if (line < source.lines.size()) {
            NameSpan span = find_name_on_line(record.name, source.lines[line]);
            if (span.offset + span.length > source.lines[line].size())
                invariant_failed("a name beyond its line", std::string(record.name));
            utf16_column(source.lines[line], span.offset);
        }
        find_tags_with_prefix(index, record.name.substr(0, 2), 10);
    }
    return 0;
}
