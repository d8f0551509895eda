// Sort and rewrite of the tags file: read back the whole text, sort a table
// of its lines, write them to the temporary file and rename it.
#include "tagsfile/sort.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "control/abort.h"
#include "control/console.h"
#include "platform/large_block.h"
#include "platform/memory.h"
#include "tagsfile/file_names.h"
#include "tagsfile/line_order.h"
#include "tagsfile/tags_place.h"

namespace {

// The table of lines and the text they are in.  Both start out in one
// block, allocated once for the file's size and line count (a tags file of
// the most lines one run may sort, text and table together, fits one large
// page); a part that outgrows its room, which only a file written to by
// something else during the run can make happen, moves to a block of its
// own from the allocation seam.
struct LineTable {
    SortLine* entries = nullptr;
    int64_t capacity = 0;
    int64_t used = 0;
    bool own_block = false;  // entries is a block of its own, not in the shared one
};

// The text of the file as read back: every line, back to back.  The lines'
// copies share this one block; each line after the first still asks the
// allocation seam for its copy, as an allocation of its own would.
struct LineText {
    char* bytes = nullptr;
    size_t capacity = 0;  // bytes of text it has room for, the padding after them not counted
    size_t used = 0;
    bool own_block = false;
};

// Frees what it holds when it goes out of scope: a part that moved to a
// block of its own, then the shared block.
struct SortMemory {
    LineTable table;
    LineText text;
    LargeBlockOwner shared;

    SortMemory() = default;
    SortMemory(const SortMemory&) = delete;
    SortMemory& operator=(const SortMemory&) = delete;
    ~SortMemory()
    {
        if (text.own_block) free(text.bytes);
        if (table.own_block) free(table.entries);
    }
};

size_t round_up(size_t size, size_t unit)
{
    return (size + unit - 1) / unit * unit;
}

// Room for the whole file and one byte more, so that a full text means the
// file grew after its size was taken; the padding after it is for the
// compares, which load past the end of a line.  The table follows.
void allocate_sort_memory(SortMemory& memory, const TextFile& tags, int64_t line_count)
{
    if (line_count < 1 || line_count > max_sorted_lines) fatal_memory();
    if (!site_may_allocate(AllocSite::line_table)) fatal_memory();
    size_t text_capacity = static_cast<size_t>(std::max<int64_t>(text_file_size(tags), 0)) + 1;
    size_t text_room = round_up(text_capacity + sort_text_padding, alignof(SortLine));
    size_t table_room = sizeof(SortLine) * static_cast<size_t>(line_count);
    if (text_room < text_capacity || !large_block_allocate(memory.shared.block, text_room + table_room))
        fatal_memory();
    char* bytes = static_cast<char*>(memory.shared.block.bytes);
    memory.text.bytes = bytes;
    memory.text.capacity = text_capacity;
    memory.table.entries = reinterpret_cast<SortLine*>(bytes + text_room);
    memory.table.capacity = line_count;
}

// Gives a part that has outgrown its room one of its own, of size bytes,
// keeping the used bytes at its start.
void* grow_block(AllocSite site, void* block, bool& own_block, size_t used, size_t size)
{
    if (own_block) return site_realloc(site, block, size);
    void* grown = site_alloc(site, size);
    if (grown) memcpy(grown, block, used);
    own_block = grown != nullptr;
    return grown;
}

// A file can hold more lines than were counted only if something else wrote
// to it during the run; the table then grows, within the same limit.
void make_room(LineTable& table)
{
    if (table.used < table.capacity) return;
    int64_t grown = std::min(table.capacity * 2, max_sorted_lines);
    if (table.used >= max_sorted_lines) fatal_memory();
    void* block = grow_block(AllocSite::line_table, table.entries, table.own_block,
                             sizeof(SortLine) * static_cast<size_t>(table.used),
                             sizeof(SortLine) * static_cast<size_t>(grown));
    if (!block) fatal_memory();
    table.entries = static_cast<SortLine*>(block);
    table.capacity = grown;
}

// A full text means the file grew after its size was taken; it then doubles.
void make_text_room(LineText& text)
{
    if (text.used < text.capacity) return;
    size_t wanted = text.capacity * 2;
    if (wanted <= text.capacity) fatal_memory();
    void* block = grow_block(AllocSite::line_copy, text.bytes, text.own_block, text.used, wanted + sort_text_padding);
    if (!block) fatal_memory();
    text.bytes = static_cast<char*>(block);
    text.capacity = wanted;
}

void read_text(TextFile& tags, LineText& text)
{
    // The first line's copy: the block's allocation, as it would be.
    if (!site_may_allocate(AllocSite::line_copy)) fatal_memory();
    for (;;) {
        make_text_room(text);
        size_t n = text_read_text(tags, text.bytes + text.used, text.capacity - text.used);
        if (n == 0) break;
        text.used += n;
        abort_if_interrupted();
    }
    memset(text.bytes + text.used, 0, sort_text_padding);
    // A short read must never take the place of the whole file.
    if (tags.read_error()) fatal_read(tags_file_name, tags.read_error());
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
    // It is synced before it takes the tags file's place.
    text_write_back_early(temp);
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

    SortMemory memory;
    LineTable& table = memory.table;
    allocate_sort_memory(memory, tags, line_count);
    if (!text_rewind(tags)) fatal_write(tags_file_name, errno);
    read_text(tags, memory.text);
    split_lines(memory.text, table);
    text_close(tags);
    checkpoint("sort_read");

    order_lines(table.entries, table.entries + table.used);
    checkpoint("sort_sorted");

    write_temp_file(table);
    checkpoint("sort_written");
    replace_tags_file();
    checkpoint("sort_renamed");
}
