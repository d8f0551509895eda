// Throughput of the line reader, the whole scanner over one typical file,
// and the C/C++ detector alone, in bytes of source per second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/text_file.h"
#include "scan/c_detector.h"
#include "scan/scan_context.h"
#include "scan/scanner.h"
#include "support.h"
#include "tagsfile/record_writer.h"

namespace {

// The tags file is started afresh once it has grown this much, so that a
// long benchmark does not fill the disk.
constexpr int64_t tags_restart_bytes = 64 << 20;

void restart_tags_when_large(benchmark::State& state)
{
    if (tags_out().file.file_offset() <= tags_restart_bytes) return;
    state.PauseTiming();
    text_close(tags_out().file);
    open_tags_out();
    state.ResumeTiming();
}

void read_lines(benchmark::State& state, const char* sample)
{
    std::string text = read_sample(sample);
    ScratchDir dir;
    write_whole_file("typical", text);
    char* line_buf = scan_state().buffers.line_buf;
    size_t lines = 0;
    for (auto _ : state) {
        TextFile source;
        if (!text_open(source, "typical", OpenMode::read)) state.SkipWithError("cannot open");
        while (text_read_line(source, line_buf, line_read_limit)) ++lines;
        text_close(source);
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void scan_file(benchmark::State& state, const char* sample, const char* name)
{
    std::string text = read_sample(sample);
    ScratchDir dir;
    write_whole_file(name, text);
    ScanThreadState& scan = scan_state();
    ScanSettings settings;
    QuietStdout quiet;
    open_tags_out();
    int64_t records = 0;
    for (auto _ : state) {
        records += scan_spec(name, settings, scan, tags_out()).records;
        restart_tags_when_large(state);
    }
    text_close(tags_out().file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["records"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kAvgIterations);
}

// Bytes no source holds, repeated to size bytes: the whole scanner over
// them, to compare per byte with a typical source file.
std::string hostile_bytes(const std::string& unit, size_t size)
{
    std::string text;
    text.reserve(size + unit.size());
    while (text.size() < size) text += unit;
    return text;
}

void scan_hostile(benchmark::State& state, const std::string& unit)
{
    std::string text = hostile_bytes(unit, 4 << 20);
    ScratchDir dir;
    write_whole_file("hostile.prg", text);
    ScanThreadState& scan = scan_state();
    ScanSettings settings;
    QuietStdout quiet;
    open_tags_out();
    for (auto _ : state) {
        benchmark::DoNotOptimize(scan_spec("hostile.prg", settings, scan, tags_out()).records);
        restart_tags_when_large(state);
    }
    text_close(tags_out().file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Every non-empty line of the sample goes to the detector, copied into
// c_scan_buf as the scanner copies it.
void detect_c_definitions(benchmark::State& state)
{
    std::vector<std::string> lines = sample_lines(read_sample("sample.c"));
    size_t bytes = 0;
    for (const std::string& line : lines) bytes += line.size();
    ScratchDir dir;
    ScanThreadState& scan = scan_state();
    ScanSettings settings;
    open_tags_out();
    CDetectorState detector;
    ScanContext context{settings, scan.buffers, detector, tags_out()};
    char* copy = scan.buffers.c_scan_buf;
    int64_t records = 0;
    for (auto _ : state) {
        c_detector_reset(detector);
        for (const std::string& line : lines) {
            memcpy(copy, line.c_str(), line.size() + 1);
            records += c_detector_scan_line(context, "typical.c", copy, line.size());
        }
        restart_tags_when_large(state);
    }
    text_close(tags_out().file);
    c_detector_free(detector);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["records"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK_CAPTURE(read_lines, c_file, "sample.c");
BENCHMARK_CAPTURE(scan_file, c_file, "sample.c", "typical.c");
BENCHMARK_CAPTURE(scan_file, prg_file, "sample.prg", "typical.prg");
BENCHMARK(detect_c_definitions);
// Inputs that stop the reader at every byte or two, or give it nothing but
// line ends: none may be scanned much slower per byte than the files above.
BENCHMARK_CAPTURE(scan_hostile, nul_bytes, std::string(1, '\0'));
BENCHMARK_CAPTURE(scan_hostile, utf16_text, std::string("P\0R\0O\0C\0 \0M\0a\0i\0n\0\r\0\n\0", 24));
BENCHMARK_CAPTURE(scan_hostile, carriage_returns, std::string(1, '\r'));
BENCHMARK_CAPTURE(scan_hostile, line_feeds, std::string(1, '\n'));
BENCHMARK_CAPTURE(scan_hostile, crlf_only, std::string("\r\n"));
BENCHMARK_CAPTURE(scan_hostile, open_braces, std::string("{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{{\n"));
BENCHMARK_CAPTURE(scan_hostile, parentheses, std::string("f(g(h(i(j(k(l(m(n(o(p(q(r(s(t(u(v(w(x(y(z(a(b(c(d(e(f(g(h(\n"));
BENCHMARK_CAPTURE(scan_hostile, comment_marks, std::string("/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*/*\n"));
BENCHMARK_CAPTURE(scan_hostile, keywords, std::string("PROCEDURE\n"));
// A NUL after the first bytes of a line ends the line's text there.
BENCHMARK_CAPTURE(scan_hostile, nul_after_text, std::string("x\0yz\n", 5));
// Short lines that each change the comment state or the brace depth, or
// join two words by a CR that the reader drops.
BENCHMARK_CAPTURE(scan_hostile, brace_pairs, std::string("{}\n"));
BENCHMARK_CAPTURE(scan_hostile, brace_lines, std::string("{\n}\n"));
BENCHMARK_CAPTURE(scan_hostile, closed_and_opened_bodies, std::string("{\n} else {\n"));
BENCHMARK_CAPTURE(scan_hostile, whole_comments, std::string("/**/\n"));
BENCHMARK_CAPTURE(scan_hostile, comment_lines, std::string("/*\n*/\n"));
BENCHMARK_CAPTURE(scan_hostile, lone_carriage_returns, std::string("x\ry\n"));
