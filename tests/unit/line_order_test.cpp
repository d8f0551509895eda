// The order of the tags file's lines against its definition, written out
// plainly (tags_order.h): compare_nocase of the lines as strings, then their bytes
// without the line feed.  Every sort of the table, by bytes, by compares
// and on several threads, must give exactly what std::sort with that compare gives, over
// tables of every shape that the radix sort and the compares treat
// differently, and the same table in any order must give the same result.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tagsfile/line_order.h"
#include "tagsfile/line_order_threads.h"
#include "tags_order.h"

namespace {

using Lines = std::vector<std::string>;


int sign(int value)
{
    return (value > 0) - (value < 0);
}

int defined_order(const std::string& a, const std::string& b)
{
    return tags_order::before(a, b) ? -1 : tags_order::before(b, a) ? 1 : 0;
}

// The letters of a line in upper case at random, which leaves its place
// under compare_nocase.
std::string random_case(std::mt19937& random, std::string line)
{
    for (char& c : line)
        if (c >= 'a' && c <= 'z' && random() % 2) c = static_cast<char>(c - 'a' + 'A');
    return line;
}

// Lines with the bytes that matter to the order: letters of both cases,
// the bytes around 'A'..'Z' and 'a'..'z', TABs and bytes below the line
// feed, bytes from 0x80 on, a NUL inside a line, common starts of every
// length, lines that begin others, and copies differing only in case or
// after a NUL.
Lines random_lines(std::mt19937& random, size_t count)
{
    const std::string alphabet = std::string("aAzZ@[`{_\t\x01 \x80\xC1\xFF" "09") + std::string(1, '\0');
    const Lines starts = {"", "sample_", "sample_write_printer", "Sample_Write_Printer\tfile"};
    Lines lines;
    while (lines.size() < count) {
        std::string line = starts[random() % starts.size()];
        size_t length = random() % 40;
        for (size_t i = 0; i < length; ++i) line += alphabet[random() % alphabet.size()];
        lines.push_back(line + "\n");
        if (random() % 4 == 0) lines.push_back(random_case(random, line) + "\n");
        if (random() % 6 == 0) lines.push_back(line + "\n");
        if (random() % 6 == 0) lines.push_back(line + alphabet[random() % alphabet.size()] + "\n");
    }
    lines.resize(count);
    return lines;
}

// Records as the tool writes them, name, file and pattern, with a few
// hundred names over fifty files, so that whole lines repeat, lines
// differ only in the case of their pattern, and many share their first
// eight, sixteen or twenty-four bytes.
std::string record(std::mt19937& random)
{
    const char* verbs[] = {"sample_write_", "sample_read_", "compute_", "Parseblockbalance::"};
    std::string name = verbs[random() % 4] + std::string(1, static_cast<char>('a' + random() % 8)) + "_item";
    char file[32];
    snprintf(file, sizeof file, "\tsample%02u.c\t", static_cast<unsigned>(random() % 50));
    return name + file + random_case(random, name + "[ \\t]@PROC") + "\n";
}

Lines records(std::mt19937& random, size_t count)
{
    Lines lines;
    for (size_t i = 0; i < count; ++i) lines.push_back(record(random));
    return lines;
}

Lines sorted_records(std::mt19937& random, size_t count)
{
    Lines lines = records(random, count);
    std::sort(lines.begin(), lines.end(), tags_order::before);
    return lines;
}

// The table's shapes: each makes a table of the given size.
struct Shape {
    const char* name;
    std::function<Lines(std::mt19937&, size_t)> make;
};

const Shape shapes[] = {
    {"random lines", random_lines},
    {"records", records},
    {"one line in either case", [](std::mt19937& random, size_t count) {
         Lines lines;
         for (size_t i = 0; i < count; ++i) lines.push_back(random_case(random, "main\tmain.prg\tproc main\n"));
         return lines;
     }},
    {"three lines", [](std::mt19937& random, size_t count) {
         const char* three[] = {"a\n", "b\n", "B\n"};
         Lines lines;
         for (size_t i = 0; i < count; ++i) lines.push_back(three[random() % 3]);
         return lines;
     }},
    {"sorted", sorted_records},
    {"reversed", [](std::mt19937& random, size_t count) {
         Lines lines = sorted_records(random, count);
         std::reverse(lines.begin(), lines.end());
         return lines;
     }},
    // Lines that agree on their first 40 bytes or more, so that the order
    // of distinct lines comes from their text after several keys.
    {"long shared starts", [](std::mt19937& random, size_t count) {
         Lines lines;
         for (size_t i = 0; i < count; ++i)
             lines.push_back(random_case(random, "a_very_long_procedure_name_shared_by_all_") +
                             std::to_string(random() % 97) + "\n");
         return lines;
     }},
    // A NUL ends what compare_nocase sees: lines equal up to it are ordered
    // by their bytes after it.
    {"NUL inside", [](std::mt19937& random, size_t count) {
         Lines lines;
         for (size_t i = 0; i < count; ++i) {
             std::string line = random_case(random, "name_" + std::to_string(random() % 7));
             line += '\0';
             line += std::to_string(random() % 50) + "\n";
             lines.push_back(line);
         }
         return lines;
     }},
    // Lines that begin others, with a TAB, a byte below the line feed or a
    // letter after the shorter one, and empty lines.
    {"lines that begin others", [](std::mt19937& random, size_t count) {
         const Lines ends = {"", "\t", "\tx", "\x01", "a", "A", "_", "\xE9"};
         Lines lines;
         for (size_t i = 0; i < count; ++i) {
             std::string line = random_case(random, std::string("calc").substr(0, random() % 5));
             for (size_t n = random() % 3; n > 0; --n) line += ends[random() % ends.size()];
             lines.push_back(line + "\n");
         }
         return lines;
     }},
};

// Every size up to 40, sizes around the powers of two, and more lines than
// the tool could once sort.
std::vector<size_t> table_sizes()
{
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 40; ++size) sizes.push_back(size);
    for (size_t power : {64, 256, 1024, 4096})
        for (size_t size : {power - 1, power, power + 1}) sizes.push_back(size);
    sizes.push_back(16384);
    return sizes;
}

// The table as the sort builds it, over text that keeps the padding after
// the last line.
std::vector<SortLine> table_of(const Lines& lines, std::string& text)
{
    text.clear();
    for (const std::string& line : lines) text += line;
    text.append(sort_text_padding, '\0');
    std::vector<SortLine> table;
    size_t at = 0;
    for (const std::string& line : lines) {
        table.push_back(SortLine{text.data() + at, line.size(), 0});
        at += line.size();
    }
    return table;
}

Lines lines_of(const std::vector<SortLine>& table)
{
    Lines lines;
    for (const SortLine& line : table) lines.emplace_back(line.text, line.length);
    return lines;
}

// The sorts of a table: by bytes, by compares, and by bytes on two and on
// four threads, each given spare room for as many lines.
struct SortWay {
    const char* name;
    std::function<void(SortLine*, SortLine*, SortLine*)> sort;
};

const SortWay sort_ways[] = {
    {"by bytes", [](SortLine* begin, SortLine* end, SortLine* spare) { order_lines(begin, end, spare); }},
    {"by compares", [](SortLine* begin, SortLine* end, SortLine*) { order_lines(begin, end, nullptr); }},
    {"on two threads",
     [](SortLine* begin, SortLine* end, SortLine* spare) { order_lines_on_threads(begin, end, spare, 1); }},
    {"on four threads",
     [](SortLine* begin, SortLine* end, SortLine* spare) { order_lines_on_threads(begin, end, spare, 3); }},
};

// Every sort of the table, and of the table shuffled, against std::sort
// with the compare as defined.
void expect_defined_order(const std::string& what, Lines lines)
{
    Lines expected = lines;
    std::sort(expected.begin(), expected.end(), tags_order::before);
    std::mt19937 random(static_cast<unsigned>(lines.size()));
    for (bool shuffled : {false, true}) {
        if (shuffled) std::shuffle(lines.begin(), lines.end(), random);
        for (const SortWay& way : sort_ways) {
            std::string text;
            std::vector<SortLine> table = table_of(lines, text);
            std::vector<SortLine> spare(table.size());
            way.sort(table.data(), table.data() + table.size(), spare.data());
            Lines got = lines_of(table);
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], expected[i]) << what << ", " << way.name << (shuffled ? ", shuffled" : "")
                                               << ", line " << i;
        }
    }
}

TEST(LineOrder, CompareLinesIsTheDefinedOrder)
{
    std::mt19937 random(99);
    for (const Shape& shape : shapes) {
        Lines lines = shape.make(random, 300);
        std::string text;
        std::vector<SortLine> table = table_of(lines, text);
        for (size_t i = 0; i < table.size(); ++i)
            for (size_t j = 0; j < table.size(); j += 1 + random() % 7)
                ASSERT_EQ(sign(compare_lines(table[i], table[j])), defined_order(lines[i], lines[j]))
                    << shape.name << ": lines " << i << " and " << j;
    }
}

// Pairs where a fold of the wrong bytes, a compare of signed bytes, a
// line feed left out or a NUL not seen would give the other order.
TEST(LineOrder, PairsAtTheEdgesOfTheOrder)
{
    const struct {
        std::string first;
        std::string second;
    } pairs[] = {
        {"MAIN\n", "Main\n"},                      // case twins: by their bytes
        {"Main\tM.PRG\tPROC\n", "main\tm.prg\tproc\n"},
        {"calc\n", "Calculate\n"},                 // a name before longer ones
        {"abc\tx\n", "abc\n"},                     // TAB below the line feed
        {"abc\x01\n", "abc\n"},
        {"_init\n", "abc\n"},                      // '_' between the cases
        {"[x\n", "a\n"},
        {"Zeta\n", "zeta\x80\n"},
        {"zeta\n", "\xC1\n"},                      // bytes from 0x80 on last
        {"\xC1\n", "\xE1\n"},                      // and not folded
        {"a1\n", "ab\n"},
        {std::string("AB\0z\n", 5), std::string("ab\0a\n", 5)},  // equal up to the NUL, then by bytes
        {std::string("ab\0\n", 4), "ab\n"},
        {"\n", "a\n"},
        {"0123456789abcdefgh\n", "0123456789ABCDEFGi\n"},  // past the first key
    };
    for (const auto& pair : pairs) {
        EXPECT_TRUE(tags_order::before(pair.first, pair.second));
        expect_defined_order("pair", {pair.second, pair.first});
        std::string text;
        std::vector<SortLine> table = table_of({pair.first, pair.second}, text);
        EXPECT_LT(compare_lines(table[0], table[1]), 0);
        EXPECT_GT(compare_lines(table[1], table[0]), 0);
        EXPECT_EQ(compare_lines(table[0], table[0]), 0);
    }
}

TEST(LineOrder, EveryShapeAndSizeComesOutAsStdSortLeavesIt)
{
    std::mt19937 random(4);
    for (const Shape& shape : shapes) {
        for (size_t size : table_sizes()) {
            Lines lines = shape.make(random, size);
            ASSERT_EQ(lines.size(), size) << shape.name;
            expect_defined_order(std::string(shape.name) + " of " + std::to_string(size), lines);
        }
    }
}

TEST(LineOrder, MoreThan65536RecordsComeOutAsStdSortLeavesThem)
{
    std::mt19937 random(65);
    expect_defined_order("65,537 records", records(random, 65537));
}

// Lines that begin one another, each one byte longer than the one before,
// and lines that share thousands of bytes: the radix sort goes one key
// deeper for every eight bytes they share, and must neither nest a call
// for each nor lose the order.
TEST(LineOrder, LinesThatShareLongStarts)
{
    Lines lines;
    for (size_t length = 0; length < 3000; ++length) lines.push_back(std::string(length, 'a') + "\n");
    std::string shared(5000, 'x');
    for (int i = 0; i < 200; ++i) lines.push_back(shared + std::to_string(i % 50) + (i % 2 ? "Y" : "y") + "\n");
    expect_defined_order("long starts", lines);
}

// The sample of the sort's microbenchmark: 16,383 records as the scan
// writes them, with 6,451 repeated lines and 273 groups that differ only
// in case.
TEST(LineOrder, TheBenchmarkSampleComesOutAsStdSortLeavesIt)
{
    std::ifstream in(BRAMBLEX_SORT_SAMPLE, std::ios::binary);
    ASSERT_TRUE(in) << BRAMBLEX_SORT_SAMPLE;
    std::stringstream whole;
    whole << in.rdbuf();
    Lines lines;
    std::string line;
    while (std::getline(whole, line)) lines.push_back(line + "\n");
    ASSERT_EQ(lines.size(), 16383u);
    expect_defined_order("the benchmark sample", lines);
}

}  // namespace
