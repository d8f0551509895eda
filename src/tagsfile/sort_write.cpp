// The sorted lines written one by one, or copied with their line ends into
// a few blocks on a thread of their own while the writes of the blocks
// before them go on here: the copy of lines spread over the whole text and
// the system's write of the copies then take turns on two processors.
#include "tagsfile/sort_write.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "control/abort.h"
#include "platform/interrupt.h"
#include "platform/worker_thread.h"
#include "tagsfile/tags_place.h"

namespace {

// In sorted order the lines lie anywhere in the text, so that the copy of
// each would wait for its bytes to come from memory; asked for this many
// lines ahead, they come while the lines before them are copied.
constexpr int64_t lines_fetched_ahead = 16;
// Fewer lines are written one by one sooner than a thread is started.
constexpr int64_t fewest_lines_copied_ahead = 32768;
constexpr size_t block_size = 512 * 1024;
constexpr size_t block_count = 4;

// Asks for the first two cache lines of a line's bytes (most lines are
// shorter than 128 bytes).
void fetch_line(const SortLine& line)
{
    __builtin_prefetch(line.text);
    __builtin_prefetch(line.text + 64);
}

// A line holds no line feed but its last byte, which the stream writes as
// its line end.
void write_line(TextFile& temp, const SortLine& line)
{
    if (!text_write_line(temp, line.text, line.length - 1)) fatal_write(temp_file_name, errno);
}

void write_one_by_one(TextFile& temp, const SortLine* lines, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) {
        if (i + lines_fetched_ahead < count) fetch_line(lines[i + lines_fetched_ahead]);
        write_line(temp, lines[i]);
        abort_if_interrupted();
    }
}

// Lines first to end copied with their line ends into used bytes of a
// block; a line longer than a block stands alone in one, not copied
// (used 0), and is written as a line.
struct CopiedBlock {
    int64_t first = 0;
    int64_t end = 0;
    size_t used = 0;
};

// What the copying thread and this one share.  Block n is in slot
// n % block_count; the copier fills a slot once the block before in it
// is written, and the lock guards the two counts and the stop.
struct CopyAhead {
    const SortLine* lines = nullptr;
    int64_t count = 0;
    std::unique_ptr<char[]> room;  // block_count blocks of block_size bytes
    CopiedBlock blocks[block_count];
    std::mutex lock;
    std::condition_variable changed;
    size_t copied = 0;
    size_t written = 0;
    bool stopping = false;
};

// Copies the lines from next on into the block, as many as it holds.
CopiedBlock copy_block(const CopyAhead& ahead, int64_t next, char* bytes)
{
    CopiedBlock block{next, next, 0};
    for (; block.end < ahead.count; ++block.end) {
        const SortLine& line = ahead.lines[block.end];
        // The line without its line feed, then CR LF.
        size_t size = line.length + 1;
        if (block.used + size > block_size) break;
        if (block.end + lines_fetched_ahead < ahead.count) fetch_line(ahead.lines[block.end + lines_fetched_ahead]);
        memcpy(bytes + block.used, line.text, line.length - 1);
        bytes[block.used + line.length - 1] = '\r';
        bytes[block.used + line.length] = '\n';
        block.used += size;
    }
    if (block.end == block.first) block.end += 1;
    return block;
}

void copy_blocks(void* argument)
{
    CopyAhead& ahead = *static_cast<CopyAhead*>(argument);
    int64_t next = 0;
    for (size_t n = 0; next < ahead.count; ++n) {
        {
            std::unique_lock<std::mutex> hold(ahead.lock);
            ahead.changed.wait(hold, [&] { return ahead.stopping || n - ahead.written < block_count; });
            if (ahead.stopping) return;
        }
        size_t slot = n % block_count;
        ahead.blocks[slot] = copy_block(ahead, next, ahead.room.get() + slot * block_size);
        next = ahead.blocks[slot].end;
        std::lock_guard<std::mutex> hold(ahead.lock);
        ahead.copied = n + 1;
        ahead.changed.notify_all();
    }
}

void stop_copying(CopyAhead& ahead, WorkerThread& copier)
{
    {
        std::lock_guard<std::mutex> hold(ahead.lock);
        ahead.stopping = true;
        ahead.changed.notify_all();
    }
    copier.join();
}

// Writes the blocks in their order as they are copied.  The copier is
// stopped before a failure or an interrupt takes the abort path.
void write_copied_blocks(TextFile& temp, CopyAhead& ahead, WorkerThread& copier)
{
    for (size_t n = 0, written_lines = 0; static_cast<int64_t>(written_lines) < ahead.count; ++n) {
        {
            std::unique_lock<std::mutex> hold(ahead.lock);
            ahead.changed.wait(hold, [&] { return ahead.copied > n; });
        }
        const CopiedBlock& block = ahead.blocks[n % block_count];
        const char* bytes = ahead.room.get() + (n % block_count) * block_size;
        bool ok = block.used > 0 ? text_write_as_is(temp, bytes, block.used)
                                 : text_write_line(temp, ahead.lines[block.first].text,
                                                   ahead.lines[block.first].length - 1);
        if (!ok) {
            int error = errno;
            stop_copying(ahead, copier);
            fatal_write(temp_file_name, error);
        }
        written_lines = static_cast<size_t>(block.end);
        {
            std::lock_guard<std::mutex> hold(ahead.lock);
            ahead.written = n + 1;
            ahead.changed.notify_all();
        }
        if (interrupt_signal) {
            stop_copying(ahead, copier);
            abort_if_interrupted();
        }
    }
    copier.join();
}

}  // namespace

void write_sorted_lines(TextFile& temp, const SortLine* lines, int64_t count, int helpers)
{
    if (helpers <= 0 || count < fewest_lines_copied_ahead) return write_one_by_one(temp, lines, count);
    CopyAhead ahead;
    ahead.lines = lines;
    ahead.count = count;
    ahead.room.reset(new (std::nothrow) char[block_count * block_size]);
    if (!ahead.room) return write_one_by_one(temp, lines, count);
    WorkerThread copier;
    bool started;
    {
        InterruptsKeptFromNewThreads kept;
        started = copier.start(copy_blocks, &ahead);
    }
    if (!started) return write_one_by_one(temp, lines, count);
    write_copied_blocks(temp, ahead, copier);
}
