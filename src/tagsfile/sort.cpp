// Sort and rewrite of the tags file: read back the whole text, sort a table
// of its lines, write them to the temporary file and rename it.
#include "tagsfile/sort.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "control/abort.h"
#include "control/console.h"
#include "platform/memory.h"
#include "tagsfile/file_names.h"
#include "tagsfile/line_order.h"
#include "tagsfile/tags_place.h"

namespace {

struct LineTable {
    SortLine* entries = nullptr;
    int64_t capacity = 0;
    int64_t used = 0;
};

// The text of the file as read back: every line, back to back.  The lines'
// copies share this one block; each line after the first still asks the
// allocation seam for its copy, as an allocation of its own would.
struct LineText {
    char* bytes = nullptr;
    size_t capacity = 0;
    size_t used = 0;
};

void allocate_table(LineTable& table, int64_t line_count)
{
    if (line_count < 1 || line_count > max_sorted_lines) fatal_memory();
    void* block = site_alloc(AllocSite::line_table, sizeof(SortLine) * static_cast<size_t>(line_count));
    if (!block) fatal_memory();
    table.entries = static_cast<SortLine*>(block);
    table.capacity = line_count;
}

// A file can hold more lines than were counted only if something else wrote
// to it during the run; the table then grows, within the same limit.
void make_room(LineTable& table)
{
    if (table.used < table.capacity) return;
    int64_t grown = std::min(table.capacity * 2, max_sorted_lines);
    if (table.used >= max_sorted_lines) fatal_memory();
    void* block = site_realloc(AllocSite::line_table, table.entries,
                               sizeof(SortLine) * static_cast<size_t>(grown));
    if (!block) fatal_memory();
    table.entries = static_cast<SortLine*>(block);
    table.capacity = grown;
}

// Room for the whole file, and one byte more, so that a full block means
// the file grew after its size was taken; it then doubles.  The padding
// after it is for the compares, which load past the end of a line.
void make_text_room(LineText& text, int64_t file_size)
{
    if (text.used < text.capacity) return;
    size_t wanted = text.bytes ? text.capacity * 2 : static_cast<size_t>(std::max<int64_t>(file_size, 0)) + 1;
    if (wanted <= text.capacity) fatal_memory();
    size_t padded = wanted + sort_text_padding;
    void* block = text.bytes ? site_realloc(AllocSite::line_copy, text.bytes, padded)
                             : site_alloc(AllocSite::line_copy, padded);
    if (!block) fatal_memory();
    text.bytes = static_cast<char*>(block);
    text.capacity = wanted;
}

void read_text(TextFile& tags, LineText& text)
{
    int64_t file_size = text_file_size(tags);
    for (;;) {
        make_text_room(text, file_size);
        size_t n = text_read_text(tags, text.bytes + text.used, text.capacity - text.used);
        if (n == 0) break;
        text.used += n;
        abort_if_interrupted();
    }
    memset(text.bytes + text.used, 0, sort_text_padding);
    // A short read must never take the place of the whole file.
    if (tags.read_error) fatal_read(tags_file_name, tags.read_error);
}

// One entry per line: up to and including each line feed, and the text
// after the last one.
void split_lines(const LineText& text, LineTable& table)
{
    bool has_nul = memchr(text.bytes, '\0', text.used) != nullptr;
    for (size_t at = 0; at < text.used;) {
        const char* line = text.bytes + at;
        size_t rest = text.used - at;
        const char* lf = static_cast<const char*>(memchr(line, '\n', rest));
        size_t length = lf ? static_cast<size_t>(lf - line) + 1 : rest;
        // The first line's copy was the block's allocation.
        if (table.used > 0 && !site_may_allocate(AllocSite::line_copy)) fatal_memory();
        make_room(table);
        SortLine& entry = table.entries[table.used++];
        entry.text = line;
        entry.length = length;
        const char* nul = has_nul ? static_cast<const char*>(memchr(line, '\0', length)) : nullptr;
        entry.key_length = nul ? static_cast<size_t>(nul - line) : length;
        make_sort_keys(entry);
        at += length;
        abort_if_interrupted();
    }
}

// A line holds no line feed but its last byte; every line of the rewritten
// file ends with a line end, the last one of the file too.
void write_line(TextFile& temp, const SortLine& line)
{
    size_t length = line.length;
    if (length > 0 && line.text[length - 1] == '\n') length -= 1;
    if (!text_write_line(temp, line.text, length)) fatal_write(temp_file_name, errno);
}

void write_temp_file(const LineTable& table)
{
    TextFile temp;
    if (!text_open(temp, temp_file_name, OpenMode::create_write)) fatal_open(temp_file_name, errno);
    for (int64_t i = 0; i < table.used; ++i) {
        write_line(temp, table.entries[i]);
        abort_if_interrupted();
    }
    if (!text_close(temp)) fatal_write(temp_file_name, errno);
}

void release(LineTable& table, LineText& text)
{
    free(text.bytes);
    free(table.entries);
}

}  // namespace

void sort_tags_file(TextFile& tags, int64_t line_count)
{
    if (!text_flush(tags)) fatal_write(tags_file_name, errno);
    console_printf("\r%-60s\rSorting ...\r", "");

    LineTable table;
    LineText text;
    allocate_table(table, line_count);
    if (!text_rewind(tags)) fatal_write(tags_file_name, errno);
    read_text(tags, text);
    split_lines(text, table);
    text_close(tags);
    checkpoint("sort_read");

    order_lines(table.entries, table.entries + table.used);
    checkpoint("sort_sorted");

    write_temp_file(table);
    checkpoint("sort_written");
    replace_tags_file();
    release(table, text);
    checkpoint("sort_renamed");
}
