// The sort and rewrite of a tags file of 16,383 lines, the most one run may
// sort, and the in-memory ordering alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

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
void sort_tags(benchmark::State& state)
{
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
        sort_tags_file(tags, lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

// The table of the sample's lines, as the sort reads them back, ordered.
void order_lines_in_memory(benchmark::State& state)
{
    std::string records = read_sample("sample.tags");
    records.append(sort_text_padding, '\0');
    std::vector<SortLine> lines;
    size_t start = 0;
    for (size_t end; (end = records.find('\n', start)) != std::string::npos; start = end + 1) {
        SortLine line{};
        line.text = records.data() + start;
        line.length = line.key_length = end - start + 1;
        make_sort_keys(line);
        lines.push_back(line);
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SortLine> order = lines;
        state.ResumeTiming();
        order_lines(order.data(), order.data() + order.size());
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}

}  // namespace

BENCHMARK(sort_tags)->Unit(benchmark::kMillisecond);
BENCHMARK(order_lines_in_memory)->Unit(benchmark::kMillisecond);
