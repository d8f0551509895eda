// Sort and rewrite of the tags file: read back the whole text, sort a table
// of its lines, write them to the temporary file and rename it.
#include "tagsfile/sort.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "control/abort.h"
#include "control/console.h"
#include "platform/large_block.h"
#include "platform/memory.h"
#include "tagsfile/file_names.h"
#include "tagsfile/line_order.h"
#include "tagsfile/line_order_threads.h"
#include "tagsfile/sort_write.h"
#include "tagsfile/tags_place.h"

namespace {

// The table of lines, the text they are in, and the spare room of the
// sort.  All three start out in one block, allocated once for the file's
// size and line count; a part that outgrows its room, which only a file
// written to by something else during the run can make happen, moves to a
// block of its own from the allocation seam.
struct LineTable {
    SortLine* entries = nullptr;
    int64_t capacity = 0;
    int64_t used = 0;
    bool own_block = false;  // entries is a block of its own, not in the shared one
};

// The text of the file as read back: every line, back to back; the table's
// entries point into it.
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
    SortLine* spare = nullptr;  // room for spare_capacity lines, or none
    int64_t spare_capacity = 0;
    std::unique_ptr<void, FreeMallocBlock> own_spare;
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

// The sizes of the shared block's parts; zero when they cannot be held.
struct SortRoom {
    size_t text = 0;   // the text's capacity and its padding, rounded up for the table
    size_t table = 0;  // the table, or the spare room, of line_count lines
};

SortRoom room_for(size_t text_capacity, int64_t line_count)
{
    SortRoom room;
    constexpr size_t most = SIZE_MAX / 4;
    if (text_capacity > most || static_cast<uint64_t>(line_count) > most / sizeof(SortLine)) return room;
    room.text = round_up(text_capacity + sort_text_padding, alignof(SortLine));
    room.table = sizeof(SortLine) * static_cast<size_t>(line_count);
    return room;
}

// Room for the whole file and one byte more, so that a full text means the
// file grew after its size was taken; the padding after it is for the
// loads of the sort.  The table follows, then the sort's spare room; when
// the block with the spare room cannot be had, one without it is, and the
// sort then orders the lines by compares.
void allocate_sort_memory(SortMemory& memory, const TextFile& tags, int64_t line_count)
{
    if (!site_may_allocate(AllocSite::line_table)) fatal_memory();
    line_count = std::max<int64_t>(line_count, 1);
    size_t text_capacity = static_cast<size_t>(std::max<int64_t>(text_file_size(tags), 0)) + 1;
    SortRoom room = room_for(text_capacity, line_count);
    if (room.text == 0) fatal_memory();
    bool with_spare = large_block_allocate(memory.shared.block, room.text + 2 * room.table);
    if (!with_spare && !large_block_allocate(memory.shared.block, room.text + room.table)) fatal_memory();
    char* bytes = static_cast<char*>(memory.shared.block.bytes);
    memory.text.bytes = bytes;
    memory.text.capacity = text_capacity;
    memory.table.entries = reinterpret_cast<SortLine*>(bytes + room.text);
    memory.table.capacity = line_count;
    if (!with_spare) return;
    memory.spare = memory.table.entries + line_count;
    memory.spare_capacity = line_count;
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
// to it during the run; the table then doubles.
void make_room(LineTable& table)
{
    if (table.used < table.capacity) return;
    int64_t grown = table.capacity * 2;
    if (room_for(0, grown).table == 0) fatal_memory();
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
    if (room_for(wanted, 0).text == 0) fatal_memory();
    void* block = grow_block(AllocSite::sort_text, text.bytes, text.own_block, text.used, wanted + sort_text_padding);
    if (!block) fatal_memory();
    text.bytes = static_cast<char*>(block);
    text.capacity = wanted;
}

// Reads the whole text.  A last line without a line end (which only a
// program writing to the file during the run leaves: the run ends the old
// text's last line before it appends) is given one, as it is written, so
// that it sorts as it will stand in the file.
void read_text(TextFile& tags, LineText& text)
{
    for (;;) {
        make_text_room(text);
        size_t n = text_read_text(tags, text.bytes + text.used, text.capacity - text.used);
        if (n == 0) break;
        text.used += n;
        abort_if_interrupted();
    }
    // A short read must never take the place of the whole file.
    if (tags.read_error()) fatal_read(tags_file_name, tags.read_error());
    // The text never fills its capacity: a full one has grown.
    if (text.used > 0 && text.bytes[text.used - 1] != '\n') text.bytes[text.used++] = '\n';
    memset(text.bytes + text.used, 0, sort_text_padding);
}

// One entry per line, up to and including its line feed.
void split_lines(const LineText& text, LineTable& table)
{
    for (size_t at = 0; at < text.used;) {
        const char* line = text.bytes + at;
        const char* lf = static_cast<const char*>(memchr(line, '\n', text.used - at));
        size_t length = static_cast<size_t>(lf - line) + 1;
        make_room(table);
        table.entries[table.used++] = SortLine{line, length, 0};
        at += length;
        abort_if_interrupted();
    }
}

// The spare room of the sort: in the shared block when the table fits it,
// else a block of its own; none when that cannot be had.
SortLine* spare_room(SortMemory& memory)
{
    if (memory.table.used <= memory.spare_capacity) return memory.spare;
    memory.own_spare.reset(malloc(sizeof(SortLine) * static_cast<size_t>(memory.table.used)));
    return static_cast<SortLine*>(memory.own_spare.get());
}

// From this many lines on, a sort on several threads pays for starting
// them (a few hundredths of a millisecond each against some 2 ms of sorting
// on one).
constexpr int64_t lines_sorted_on_threads = 32768;

void sort_table(SortMemory& memory, int helpers)
{
    LineTable& table = memory.table;
    SortLine* spare = spare_room(memory);
    if (spare && helpers > 0 && table.used >= lines_sorted_on_threads)
        order_lines_on_threads(table.entries, table.entries + table.used, spare, helpers);
    else
        order_lines(table.entries, table.entries + table.used, spare);
}

void write_temp_file(const LineTable& table, int helpers)
{
    TextFile temp;
    open_temp_file(temp);
    // It is synced before it takes the tags file's place.
    text_write_back_early(temp);
    write_sorted_lines(temp, table.entries, table.used, helpers);
    if (!text_close(temp)) fatal_write(temp_file_name, errno);
}

}  // namespace

void sort_tags_file(TextFile& tags, int64_t line_count, int helpers)
{
    if (!text_flush(tags)) fatal_write(tags_file_name, errno);
    console_printf("\r%-60s\rSorting ...\r", "");

    SortMemory memory;
    LineTable& table = memory.table;
    allocate_sort_memory(memory, tags, line_count);
    checkpoint("sort_allocated");
    if (!text_rewind(tags)) fatal_write(tags_file_name, errno);
    read_text(tags, memory.text);
    split_lines(memory.text, table);
    text_close(tags);
    checkpoint("sort_read");

    sort_table(memory, helpers);
    checkpoint("sort_sorted");

    write_temp_file(table, helpers);
    checkpoint("sort_written");
    replace_tags_file();
    checkpoint("sort_renamed");
}
