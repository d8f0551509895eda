// The sort and rewrite of a tags file of 16,383 lines, and the in-memory
// ordering alone, by bytes and by compares.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "control/abort.h"
#include "platform/text_file.h"
#include "support.h"
#include "tagsfile/line_order.h"
#include "tagsfile/record_writer.h"
#include "tagsfile/sort.h"

namespace {

int64_t count_lines(const std::string& text)
{
    return static_cast<int64_t>(std::count(text.begin(), text.end(), '\n'));
}

// Each round writes the records as the scan leaves them, unsorted and
// flushed, then times sort_tags_file: read back, sort, write "tags.$$$",
// remove and rename.  "tags" is made afresh each round, as by a first run
// or an appending one: truncating a file the round before renamed into
// place would have ext4 write it out at its close (its guard for files
// replaced by truncation), and the removal wait for the disk.
// The time from the start of sort_tags_file to each of its checkpoints,
// summed over the rounds: where the sort and rewrite spends its time.
struct SortPhases {
    static constexpr const char* names[] = {"sort_read", "sort_sorted", "sort_written", "sort_synced", "sort_renamed"};
    std::chrono::steady_clock::time_point started;
    double seconds[std::size(names)] = {};
};
SortPhases* phases_now = nullptr;

void note_phase(const char* where)
{
    auto now = std::chrono::steady_clock::now();
    for (size_t i = 0; i < std::size(SortPhases::names); ++i)
        if (strcmp(where, SortPhases::names[i]) == 0)
            phases_now->seconds[i] += std::chrono::duration<double>(now - phases_now->started).count();
}

void sort_tags(benchmark::State& state)
{
    SortPhases phases;
    phases_now = &phases;
    checkpoint_hook = note_phase;
    std::string records = read_sample("sample.tags");
    int64_t lines = count_lines(records);
    ScratchDir dir;
    QuietStdout quiet;
    for (auto _ : state) {
        state.PauseTiming();
        unlink("tags");
        open_tags_out();
        TextFile& tags = tags_out().file;
        if (!text_write(tags, records.data(), records.size()) || !text_flush(tags))
            state.SkipWithError("cannot write tags");
        state.ResumeTiming();
        phases.started = std::chrono::steady_clock::now();
        sort_tags_file(tags, lines, 0);
    }
    checkpoint_hook = nullptr;
    state.counters["lines"] = static_cast<double>(lines);
    // Milliseconds from the start to each checkpoint, averaged over the rounds.
    for (size_t i = 0; i < std::size(SortPhases::names); ++i)
        state.counters[SortPhases::names[i] + 5] = phases.seconds[i] * 1000 / static_cast<double>(state.iterations());
}

// The table of the sample's lines, as the sort reads them back, ordered
// with its spare room (a radix sort) or without (by compares).
void time_ordering(benchmark::State& state, bool with_spare)
{
    std::string records = read_sample("sample.tags");
    records.append(sort_text_padding, '\0');
    std::vector<SortLine> lines;
    size_t start = 0;
    for (size_t end; (end = records.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(SortLine{records.data() + start, end - start + 1, 0});
    std::vector<SortLine> spare(lines.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SortLine> order = lines;
        state.ResumeTiming();
        order_lines(order.data(), order.data() + order.size(), with_spare ? spare.data() : nullptr);
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}

void order_lines_in_memory(benchmark::State& state)
{
    time_ordering(state, true);
}

void order_lines_by_compares(benchmark::State& state)
{
    time_ordering(state, false);
}

}  // namespace

BENCHMARK(sort_tags)->Unit(benchmark::kMillisecond);
BENCHMARK(order_lines_in_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(order_lines_by_compares)->Unit(benchmark::kMillisecond);
