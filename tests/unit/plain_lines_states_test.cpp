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
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "scan/line_masks.h"
#include "scan/scan_context.h"
#include "scan_harness.h"
#include "skipper_checks.h"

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
    // Comment marks at a line's end, before blanks, around parentheses,
    // and ones that a dropped CR joins.
    "x /*  ", "*/ \t", "/* c */   ", "{ /* c */ }", "} /**/ {", "( /* */", "a(b) /* c", "*/ (x)", "/* ( */ f(x)",
    "/* { ( */", "{ ( }", "}(", "f( {", "/**/ * {", "*/ // {", "\t/*\t", "}\t{", "/\r* x", "*\r/ {", "{\r}",
    "PRO\rC x", "int a;", ";", "#x",
    // Whole comments one after another, and lines of several lone CRs.
    "/**/ /**/", "/* a */  /* b */  ", "/**//**/{", "/**/\t/* c", "} /**/ /**/ {", "a\rb\rc\r{", "\r\r}\r",
    // A first word that stays a comment word once a comment right after its
    // first byte is blanked.
    "*/*/{", ";/**/ {", "*/**/}",
};

// One line of the vocabulary, or two on one line, now and then with a NUL,
// CRs that the reader drops, a run of blanks that takes the rest of the
// line into the next window, or made almost one line read long; its words
// start after a few blanks, or after up to a window of them.
std::string random_state_line(std::mt19937& random)
{
    std::string line;
    switch (random() % 8) {
    case 0: line.assign(random() % 64, ' '); break;
    case 1: line = "\t"; break;
    default: line.assign(random() % 3, ' '); break;
    }
    line += state_lines[random() % std::size(state_lines)];
    // Two of them on one line, glued or a blank apart: "*/" and "*/ {"
    // make "*/*/ {".
    if (random() % 4 == 0) line.append(random() % 2 ? "" : " ").append(state_lines[random() % std::size(state_lines)]);
    switch (random() % 48) {
    case 0: line.insert(random() % (line.size() + 1), 1, '\0'); break;
    case 1: line.insert(random() % (line.size() + 1), 1 + random() % 3, '\r'); break;
    case 2:
    case 3: line.insert(random() % (line.size() + 1), 30 + random() % 50, ' '); break;
    case 4: {
        size_t around_one_read = line_read_limit - 12 + random() % 24;
        line.resize(std::max(line.size(), around_one_read), random() % 2 ? ' ' : 'x');
        break;
    }
    case 5:
        // Its words where the full rules cut the line into reads.
        line.insert(0, line_read_limit - 8 + random() % 10, ' ');
        break;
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

// Lines with the Ctrl-Z that ends the text, alone or after a NUL.
const std::string text_end_lines[] = {
    "\x1A", "x\x1A y\n", std::string("a\0b\x1A\n", 6), std::string("\0\x1A\n", 3), "} f(x)\x1A {\n", "/* c\x1A */\n",
};

// lines short lines of the vocabulary, some padded to start at a random
// offset of their window, with probes now and then and at the end; some
// texts have a Ctrl-Z in their second half, after which nothing is text.
std::string dense_text(std::mt19937& random, size_t lines)
{
    std::string text;
    int probes = 0;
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

std::string lines_of(const std::string& line, int times)
{
    std::string lines;
    for (int i = 0; i < times; ++i) lines += line;
    return lines;
}

// The probes tell apart the states they stand for, the deepest and the
// lowest depth included: a text ending in each of them gives other records
// before the same probes.
TEST(SkippingDenseStateChanges, ProbesShowTheStateBeforeThem)
{
    const std::string states[] = {
        "",
        "/*\n",
        "int f(a)\n",
        "{\n",
        lines_of("{\n", probe_ladder_steps - 1),
        "}\n",
        lines_of("}\n", probe_ladder_steps),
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
        std::string text = dense_text(random, 20 + random() % 140);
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

// The full rules, given each stretch that the skipper takes from the same
// state, write nothing and leave the state the skipper leaves.
TEST(SkippingDenseStateChanges, EachStretchTakenIsOneTheFullRulesTakeAlike)
{
    if (!line_masks_supported()) GTEST_SKIP() << "no AVX2 here";
    TempDir dir;
    std::string path = dir.file("S.C");
    std::mt19937 random(1226);
    for (int round = 0; round < 500; ++round) {
        std::string text = dense_text(random, 20 + random() % 140);
        write_file(path, text);
        for (bool c_parsing : {true, false}) {
            std::string fault = first_stretch_apart(path.c_str(), c_parsing);
            EXPECT_EQ(fault, "") << "round " << round << ", C/C++ parsing " << c_parsing << ", text "
                                 << testing::PrintToString(text);
            if (HasFailure()) return;
        }
    }
}

// A text over several read buffers: the skipper sees the text up to the
// end of one, in the middle of a line.
TEST(SkippingDenseStateChanges, SameStateOverManyReadBuffers)
{
    if (!line_masks_supported()) GTEST_SKIP() << "no AVX2 here";
    TempDir dir;
    std::string path = dir.file("S.C");
    std::mt19937 random(64);
    std::string text = dense_text(random, 12000);
    write_file(path, text);
    EXPECT_EQ(first_stretch_apart(path.c_str(), true), "");
    expect_same_records(text);
}

}  // namespace

#endif
