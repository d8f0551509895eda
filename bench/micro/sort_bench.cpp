// The sort and rewrite of a tags file of 16,383 lines, the most one run may
// sort, and the in-memory ordering alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "support.h"
#include "tagsfile/compare.h"
#include "tagsfile/record_writer.h"
#include "tagsfile/sort.h"

namespace {

int64_t count_lines(const std::string& text)
{
    return static_cast<int64_t>(std::count(text.begin(), text.end(), '\n'));
}

// Each round writes the records as the scan leaves them, unsorted and
// flushed, then times sort_tags_file: read back, sort, write "tags.$$$",
// remove and rename.
void sort_tags(benchmark::State& state)
{
    std::string records = read_sample("sample.tags");
    int64_t lines = count_lines(records);
    ScratchDir dir;
    QuietStdout quiet;
    for (auto _ : state) {
        state.PauseTiming();
        open_tags_out();
        TextFile& tags = tags_out().file;
        if (!text_write(tags, records.data(), records.size()) || !text_flush(tags))
            state.SkipWithError("cannot write tags");
        state.ResumeTiming();
        sort_tags_file(tags, lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void order_lines_in_memory(benchmark::State& state)
{
    std::string records = read_sample("sample.tags");
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = records.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(records.substr(start, end - start + 1));
    std::vector<const char*> refs;
    for (const std::string& line : lines) refs.push_back(line.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<const char*> order = refs;
        state.ResumeTiming();
        std::sort(order.begin(), order.end(),
                  [](const char* a, const char* b) { return compare_nocase(a, b) < 0; });
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}

}  // namespace

BENCHMARK(sort_tags)->Unit(benchmark::kMillisecond);
BENCHMARK(order_lines_in_memory)->Unit(benchmark::kMillisecond);
