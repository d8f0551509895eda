// The plain-line skipper where the state of a file's scan changes densely:
// texts of many short lines that open and close bodies and block comments,
// several of them in one window and at every offset of it.  Two checks:
// - the scan writes the same records with skipping on and off, also for
//   lines after the text (and now and then inside it) whose records show
//   the comment state, a pending name and the brace depth there;
// - read in step with the full rules, each stretch of lines the skipper
//   takes is one that the full rules take without writing a record, and
//   they end in the very state the skipper leaves.
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "platform/text_file.h"
#include "scan/line_masks.h"
#include "scan/line_rules.h"
#include "scan/plain_lines.h"
#include "scan/scan_context.h"
#include "scan/source_search.h"
#include "scan_harness.h"

#if BRAMBLEX_LINE_MASKS

namespace {

// Lines that change the state, keep it, or only look as if they could.
const char* const state_lines[] = {
    "{", "}", "{}", "} else {", "}}", "{{", "a { b } c", "\t}",
    "/*", "*/", "/**/", "/*/", "/*/*/", "*//*", "x /* c */ y", "/* { */", "*/ {", "} /* c", "{ /*", "*/ }",
    "/**/}", "{/**/", "//*/}", "*/ *", "*/ f(y) {", "/* f(x)", "a */ b(c)", "x /* c */ } f(y)", "/**/ } g(z) {",
    "a /**/ { b(c)", "*/ } k(m)", "a /**/ ; {", "x /* c */ * }", "*/ x; {",
    "f(x)", "int f(void)", "int p(int a);", "#define M(a) a", "g(a) {", "} h(b)", "x = (a);", "f(x) /* ; */",
    "PROC Go", "FUNCTION F", "PROCEDURE", "main PROC", "STATIC FUNC t", "static int s(void) {", "Processing {",
    "return 0;", "QUIT", "// {", "* {", "; f(x)", "; {", "x;", "",
};

// One line of the vocabulary, now and then with a NUL, a CR that the
// reader drops, a run of blanks that takes the rest of the line into the
// next window, or made almost one line read long; its words start after a
// few blanks, or after up to a window of them.
std::string random_state_line(std::mt19937& random)
{
    std::string line;
    switch (random() % 8) {
    case 0: line.assign(random() % 64, ' '); break;
    case 1: line = "\t"; break;
    default: line.assign(random() % 3, ' '); break;
    }
    line += state_lines[random() % std::size(state_lines)];
    switch (random() % 48) {
    case 0: line.insert(random() % (line.size() + 1), 1, '\0'); break;
    case 1: line.insert(random() % (line.size() + 1), 1, '\r'); break;
    case 2:
    case 3: line.insert(random() % (line.size() + 1), 30 + random() % 50, ' '); break;
    case 4: {
        size_t around_one_read = line_read_limit - 12 + random() % 24;
        line.resize(std::max(line.size(), around_one_read), random() % 2 ? ' ' : 'x');
        break;
    }
    default: break;
    }
    line += random() % 5 ? "\n" : "\r\n";
    return line;
}

// A plain line after which the next line begins at the given offset of
// its window: blanks, then "x;" and its line feed.
void pad_to_offset(std::string& text, size_t offset)
{
    size_t blanks = (offset + window_bytes * 2 - text.size() % window_bytes - 3) % window_bytes;
    text.append(blanks, ' ').append("x;\n");
}

// The lines between the ladders of probe_lines.
constexpr int ladder_steps = 8;

// Lines whose records show the state of the scan before them, for the
// probes numbered id:
// - the comment state: "*/ cN PROC" is an assembler line when it closes a
//   block comment, and otherwise a line whose first word is a comment word;
// - a pending name: the '{' after it writes it, the '}' undoes the brace,
//   and ';' discards what is still pending at any depth;
// - the brace depth from -ladder_steps to ladder_steps - 1: a ladder of
//   definitions, each a level lower than the one before it, then one of
//   definitions each a level higher; the one that stands at depth 0 is
//   written.  The depth is then brought back to what it was.
std::string probe_lines(int id)
{
    std::string n = std::to_string(id);
    std::string lines = "*/ c" + n + " PROC\n{\n}\n;\n";
    for (int i = 0; i < ladder_steps; ++i) lines += "int d" + n + "_" + std::to_string(i) + "(void)\n{\n}\n}\n";
    for (int i = 0; i < 2 * ladder_steps; ++i) lines += "{\nint u" + n + "_" + std::to_string(i) + "(void)\n{\n}\n";
    for (int i = 0; i < ladder_steps; ++i) lines += "}\n";
    return lines;
}

// Lines with the Ctrl-Z that ends the text, alone or after a NUL.
const std::string text_end_lines[] = {
    "\x1A", "x\x1A y\n", std::string("a\0b\x1A\n", 6), std::string("\0\x1A\n", 3), "} f(x)\x1A {\n", "/* c\x1A */\n",
};

// Many short lines of the vocabulary, some padded to start at a random
// offset of their window, with probes now and then and at the end; some
// texts have a Ctrl-Z in their second half, after which nothing is text.
std::string dense_text(std::mt19937& random)
{
    std::string text;
    int probes = 0;
    size_t lines = 20 + random() % 140;
    size_t text_end = random() % 8 == 0 ? lines / 2 + random() % (lines / 2) : lines;
    for (size_t i = 0; i < lines; ++i) {
        if (random() % 4 == 0) pad_to_offset(text, random() % window_bytes);
        text += i == text_end ? text_end_lines[random() % std::size(text_end_lines)] : random_state_line(random);
        if (random() % 80 == 0) text += probe_lines(probes++);
    }
    return text + probe_lines(probes);
}

ScanResult scan_both_files(const std::string& text, bool c_parsing, bool skipping)
{
    ScanSettings settings;
    settings.c_parsing = c_parsing;
    settings.skip_plain_lines = skipping;
    return run_scan({{"S.C", text}, {"S.PRG", text}}, {"S.C", "S.PRG"}, settings);
}

// The records of the text as a C file and an xBase file, with skipping on
// and off, C/C++ parsing on and off.
void expect_same_records(const std::string& text)
{
    for (bool c_parsing : {true, false}) {
        ScanResult on = scan_both_files(text, c_parsing, true);
        ScanResult off = scan_both_files(text, c_parsing, false);
        EXPECT_EQ(on.tags, off.tags) << "C/C++ parsing " << (c_parsing ? "on" : "off");
        EXPECT_EQ(on.records, off.records);
    }
}

// The probes tell apart the states they stand for: a text ending in each
// of them gives other records before the same probes.
TEST(SkippingDenseStateChanges, ProbesShowTheStateBeforeThem)
{
    const std::string states[] = {
        "",
        "/*\n",
        "int f(a)\n",
        "{\n",
        "{\n{\n{\n{\n{\n{\n{\n",
        "}\n",
        "}\n}\n}\n}\n}\n}\n}\n}\n",
        "{\n/*\n",
    };
    std::vector<std::string> seen;
    for (const std::string& state : states) {
        ScanResult result = scan_both_files(state + probe_lines(0), true, false);
        for (const std::string& other : seen) EXPECT_NE(result.tags, other) << testing::PrintToString(state);
        seen.push_back(result.tags);
    }
}

TEST(SkippingDenseStateChanges, SameRecordsWithSkippingOnAndOff)
{
    if (!line_masks_supported()) GTEST_SKIP() << "no AVX2 here";
    std::mt19937 random(20261226);
    for (int round = 0; round < 200; ++round) {
        std::string text = dense_text(random);
        expect_same_records(text);
        if (HasFailure()) {
            ADD_FAILURE() << "round " << round << ", text " << testing::PrintToString(text);
            return;
        }
    }
}

// Each of these lines many times over, padded to start at every offset of
// a window in turn, with probes after each window's worth.
TEST(SkippingDenseStateChanges, SameRecordsWithEachStateLineAtEveryOffset)
{
    if (!line_masks_supported()) GTEST_SKIP() << "no AVX2 here";
    const char* const lines[] = {"{\n", "}\n", "} else {\n", "/*\n", "*/\n", "/*/\n", "x /* c */ y\n",
                                 "*/ {\n", "} /* c\n", "{ /*\n", "int f(void)\n", "; f(x)\n"};
    for (const char* line : lines) {
        std::string text;
        int probes = 0;
        for (size_t offset = 0; offset < window_bytes; ++offset) {
            pad_to_offset(text, offset);
            text += line;
            text += line;
            if (offset % 16 == 15) text += probe_lines(probes++);
        }
        expect_same_records(text);
        if (HasFailure()) {
            ADD_FAILURE() << "line " << testing::PrintToString(line);
            return;
        }
    }
}

// Collects the records handed to it.
struct RecordList final : RecordSink {
    std::string records;
    static constexpr Operations operations = {
        [](RecordSink&) {},
        [](RecordSink& sink, const char* record, size_t len) {
            static_cast<RecordList&>(sink).records.append(record, len);
        },
        [](RecordSink&, int) { std::abort(); },
    };
    RecordList() : RecordSink(operations) {}
};

// What a stretch of lines may change of a file's scan.
struct ScanState {
    bool in_comment = false;
    bool tagged = false;
    int16_t depth = 0;
    bool pending = false;
    size_t record_bytes = 0;

    bool operator==(const ScanState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ScanState& s)
{
    return out << "comment " << s.in_comment << ", tagged " << s.tagged << ", depth " << s.depth << ", pending "
               << s.pending << ", record bytes " << s.record_bytes;
}

ScanState state_of(const FileScan& scan, const RecordList& records)
{
    return ScanState{scan.in_block_comment, scan.file_tagged, scan.context.detector.brace_depth,
                     scan.context.detector.pending, records.records.size()};
}

// The file offset of the next byte the reader takes.
int64_t read_offset(TextFile& source)
{
    const text_file_detail::StreamState& s = text_file_detail::state_of(source);
    return s.raw_offset - static_cast<int64_t>(s.read_end - s.read_pos);
}

// One line read as the scanner reads it, through the full rules.
size_t read_and_scan_line(FileScan& scan, TextFile& source)
{
    unsigned marks = 0;
    size_t len = text_read_line_searching(source, scan.context.buffers.line_buf, line_read_limit,
                                          [&marks](const char* start, size_t n) {
                                              return find_line_special_marking(start, n, marks);
                                          });
    if (len > 0) scan_line(scan, len, source.line_has_nul(), marks);
    return len;
}

// Lets the skipper walk the text buffered at a line start from the scan's
// state in a copy of it, then reads the lines it took with the full rules:
// "" when they end where the skipper's lines end, in its state, having
// written nothing; what differs otherwise.
std::string take_in_step(FileScan& scan, TextFile& source, const RecordList& records)
{
    size_t len = 0;
    const char* text = text_buffered(source, len);
    if (len == 0) return "";
    CDetectorState skipper_detector = scan.context.detector;
    ScanContext skipper_context{scan.context.settings, scan.context.buffers, skipper_detector, scan.context.records};
    FileScan skipper{skipper_context, scan.file_name, scan.bare_name, scan.file_tagged, scan.in_block_comment};
    ScanState start = state_of(scan, records);
    int64_t from = read_offset(source);
    int64_t to = from + static_cast<int64_t>(skip_plain_lines(skipper, text, len));
    while (read_offset(source) < to)
        if (read_and_scan_line(scan, source) == 0) break;
    ScanState skipped = state_of(skipper, records);
    skipped.record_bytes = start.record_bytes;
    ScanState full = state_of(scan, records);
    if (read_offset(source) == to && full == skipped) return "";
    return testing::PrintToString(std::string(text, static_cast<size_t>(to - from))) + " taken at offset " +
           std::to_string(from) + " from " + testing::PrintToString(start) + ": the skipper leaves " +
           testing::PrintToString(skipped) + ", the full rules " + testing::PrintToString(full) + " at offset " +
           std::to_string(read_offset(source));
}

// Scans the file as the scanner does, each stretch the skipper would take
// read in step with the full rules: "", or the first stretch that differs.
std::string first_stretch_apart(const std::string& path, bool c_parsing)
{
    ScanSettings settings;
    settings.c_parsing = c_parsing;
    settings.skip_plain_lines = true;
    ScanBuffers buffers;
    CDetectorState detector;
    RecordList records;
    ScanContext context{settings, buffers, detector, records};
    FileScan scan{context, "S.C", "S.C"};
    TextFile source;
    std::string fault;
    if (!allocate_scan_buffers(buffers, true) || !text_open(source, path.c_str(), OpenMode::read)) {
        fault = "cannot set up the scan";
    } else {
        bool at_line_start = true;
        for (;;) {
            if (at_line_start && !(fault = take_in_step(scan, source, records)).empty()) break;
            size_t len = read_and_scan_line(scan, source);
            if (len == 0) break;
            at_line_start = buffers.line_buf[len - 1] == '\n';
        }
        text_close(source);
    }
    c_detector_free(detector);
    free_scan_buffers(buffers);
    return fault;
}

TEST(SkippingDenseStateChanges, EachStretchTakenIsOneTheFullRulesTakeAlike)
{
    if (!line_masks_supported()) GTEST_SKIP() << "no AVX2 here";
    TempDir dir;
    std::string path = dir.file("S.C");
    std::mt19937 random(1226);
    for (int round = 0; round < 500; ++round) {
        std::string text = dense_text(random);
        write_file(path, text);
        for (bool c_parsing : {true, false}) {
            std::string fault = first_stretch_apart(path, c_parsing);
            EXPECT_EQ(fault, "") << "round " << round << ", C/C++ parsing " << c_parsing << ", text "
                                 << testing::PrintToString(text);
            if (HasFailure()) return;
        }
    }
}

}  // namespace

#endif
