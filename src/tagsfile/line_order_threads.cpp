// The lines dealt out by the first two bytes of their keys, and the
// stretches of buckets sorted by the threads that claim them.
#include "tagsfile/line_order_threads.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "platform/interrupt.h"
#include "platform/worker_thread.h"

namespace {

// The buckets of the first two bytes of a key: a key holds the line's
// first byte as its most significant, so these are its top sixteen bits.
// For a line "Abc..." the key is 0x616263..., its bucket 0x6162 ("ab").
constexpr int bucket_shift = 48;
constexpr size_t bucket_count = size_t{1} << 16;
// Stretches for each thread, so that a thread held up by a slow stretch
// (or by the system) is made up for by the others.
constexpr size_t stretches_per_thread = 4;

size_t bucket_of(const SortLine& line)
{
    return static_cast<size_t>(line.key >> bucket_shift);
}

// A run of whole buckets: the lines from begin to end of the dealt-out
// table.
struct Stretch {
    size_t begin;
    size_t end;
};

// What the threads share: the stretches, the next one no thread claimed,
// and the two tables.  A stretch is sorted in the spare table, where the
// lines were dealt out, with its part of the lines' table as room, and
// copied back into the lines' table.
struct SplitSort {
    SortLine* lines = nullptr;
    SortLine* spare = nullptr;
    std::unique_ptr<Stretch[]> stretches;
    size_t stretch_count = 0;
    std::atomic<size_t> next{0};
};

void sort_stretches(void* argument)
{
    SplitSort& split = *static_cast<SplitSort*>(argument);
    for (size_t n; (n = split.next.fetch_add(1)) < split.stretch_count;) {
        const Stretch& stretch = split.stretches[n];
        SortLine* dealt = split.spare + stretch.begin;
        size_t count = stretch.end - stretch.begin;
        order_lines(dealt, dealt + count, split.lines + stretch.begin);
        std::copy(dealt, dealt + count, split.lines + stretch.begin);
    }
}

// Deals the lines out into spare by bucket; starts, of bucket_count + 1
// entries, is left holding where each bucket begins.
void deal_out(SortLine* lines, size_t count, SortLine* spare, size_t* starts)
{
    std::fill(starts, starts + bucket_count + 1, 0);
    for (size_t i = 0; i < count; ++i) {
        lines[i].key = leading_key(lines[i]);
        ++starts[bucket_of(lines[i]) + 1];
    }
    for (size_t b = 1; b <= bucket_count; ++b) starts[b] += starts[b - 1];
    // Each bucket is filled from its start on; filling moves its start to
    // where the next bucket begins, so the starts are then one bucket late.
    for (size_t i = 0; i < count; ++i) spare[starts[bucket_of(lines[i])]++] = lines[i];
    std::copy_backward(starts, starts + bucket_count, starts + bucket_count + 1);
    starts[0] = 0;
}

// Cuts the buckets into stretches of at least `least` lines each but the
// last; a bucket is never cut.
size_t cut_stretches(const size_t* starts, size_t least, Stretch* stretches)
{
    size_t made = 0;
    size_t begin = 0;
    for (size_t b = 1; b <= bucket_count; ++b) {
        if (starts[b] - begin < least && b < bucket_count) continue;
        if (starts[b] > begin) stretches[made++] = Stretch{begin, starts[b]};
        begin = starts[b];
    }
    return made;
}

}  // namespace

void order_lines_on_threads(SortLine* begin, SortLine* end, SortLine* spare, int helpers)
{
    size_t count = static_cast<size_t>(end - begin);
    size_t most_stretches = static_cast<size_t>(std::max(helpers, 0) + 1) * stretches_per_thread;
    SplitSort split;
    split.lines = begin;
    split.spare = spare;
    std::unique_ptr<size_t[]> starts(new (std::nothrow) size_t[bucket_count + 1]);
    split.stretches.reset(new (std::nothrow) Stretch[most_stretches + 1]);
    std::unique_ptr<WorkerThread[]> threads(helpers > 0 ? new (std::nothrow) WorkerThread[helpers] : nullptr);
    if (!starts || !split.stretches || !threads || count < 2) {
        order_lines(begin, end, spare);
        return;
    }
    deal_out(begin, count, spare, starts.get());
    // At least count / most_stretches lines, rounded up, so that no more
    // than most_stretches + 1 stretches are cut.
    size_t least = (count + most_stretches - 1) / most_stretches;
    split.stretch_count = cut_stretches(starts.get(), least, split.stretches.get());
    int started = 0;
    {
        InterruptsKeptFromNewThreads kept;
        size_t wanted = std::min(static_cast<size_t>(helpers), split.stretch_count - 1);
        while (static_cast<size_t>(started) < wanted && threads[started].start(sort_stretches, &split)) ++started;
    }
    sort_stretches(&split);
    for (int i = 0; i < started; ++i) threads[i].join();
}
