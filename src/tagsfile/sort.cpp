// Sort and rewrite of the tags file: read back whole lines, sort references
// to them, write them to the temporary file and rename it.
#include "tagsfile/sort.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "control/abort.h"
#include "control/console.h"
#include "platform/memory.h"
#include "tagsfile/compare.h"
#include "tagsfile/file_names.h"
#include "tagsfile/tags_place.h"

namespace {

struct LineRef {
    char* text;     // NUL-terminated copy of the line, line feed included
    size_t length;  // bytes of the line, which may hold a NUL of its own
};

struct LineTable {
    LineRef* entries = nullptr;
    int64_t capacity = 0;
    int64_t used = 0;
};

void allocate_table(LineTable& table, int64_t line_count)
{
    if (line_count < 1 || line_count > max_sorted_lines) fatal_memory();
    void* block = site_alloc(AllocSite::line_table, sizeof(LineRef) * static_cast<size_t>(line_count));
    if (!block) fatal_memory();
    table.entries = static_cast<LineRef*>(block);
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
                               sizeof(LineRef) * static_cast<size_t>(grown));
    if (!block) fatal_memory();
    table.entries = static_cast<LineRef*>(block);
    table.capacity = grown;
}

void store_copy(LineTable& table, const std::string& line)
{
    make_room(table);
    char* copy = static_cast<char*>(site_alloc(AllocSite::line_copy, line.size() + 1));
    if (!copy) fatal_memory();
    memcpy(copy, line.data(), line.size());
    copy[line.size()] = '\0';
    table.entries[table.used++] = LineRef{copy, line.size()};
}

void read_back(TextFile& tags, LineTable& table)
{
    std::string line;
    try {
        line.reserve(1024);
        while (text_read_whole_line(tags, line)) {
            store_copy(table, line);
            abort_if_interrupted();
        }
    } catch (const std::bad_alloc&) {
        fatal_memory();
    }
    // A short read must never take the place of the whole file.
    if (tags.read_error) fatal_read(tags_file_name, tags.read_error);
}

void write_line(TextFile& temp, const LineRef& line)
{
    if (!text_write(temp, line.text, line.length)) fatal_write(temp_file_name, errno);
    // Every line of the rewritten file ends with a line end.
    if (line.length == 0 || line.text[line.length - 1] != '\n')
        if (!text_write(temp, "\n", 1)) fatal_write(temp_file_name, errno);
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

}  // namespace

void sort_tags_file(TextFile& tags, int64_t line_count)
{
    if (!text_flush(tags)) fatal_write(tags_file_name, errno);
    console_printf("\r%-60s\rSorting ...\r", "");

    LineTable table;
    allocate_table(table, line_count);
    if (!text_rewind(tags)) fatal_write(tags_file_name, errno);
    read_back(tags, table);
    text_close(tags);
    checkpoint("sort_read");

    std::sort(table.entries, table.entries + table.used,
              [](const LineRef& a, const LineRef& b) { return compare_nocase(a.text, b.text) < 0; });
    checkpoint("sort_sorted");

    write_temp_file(table);
    checkpoint("sort_written");
    replace_tags_file();
    for (int64_t i = 0; i < table.used; ++i) free(table.entries[i].text);
    free(table.entries);
    checkpoint("sort_renamed");
}
