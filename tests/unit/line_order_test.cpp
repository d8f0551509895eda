// The order of the sort's table against compare_nocase: every compare
// agrees in sign, the ranks of the lines order as the lines do, and the
// whole table comes out exactly as std::sort with compare_nocase leaves it,
// lines that compare equal included, on tables of every shape that the
// partitions, the heap sort and the ranking treat differently.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tagsfile/compare.h"
#include "tagsfile/introsort.h"
#include "tagsfile/line_order.h"
#include "tagsfile/line_ranks.h"

namespace {

using Lines = std::vector<std::string>;

// Lines with the bytes that matter to the order: letters of both cases,
// the bytes around 'A'..'Z' and 'a'..'z', bytes from 0x80 on, a NUL inside
// a line, common prefixes of every length, and copies differing only in
// case or after a NUL.
Lines random_lines(std::mt19937& random, size_t count)
{
    const std::string alphabet = std::string("aAzZ@[`{_\t \x80\xC1\xFF" "09") + std::string(1, '\0');
    const Lines prefixes = {"", "sample_", "sample_write_printer", "Sample_Write_Printer\tfile"};
    Lines lines;
    while (lines.size() < count) {
        std::string line = prefixes[random() % prefixes.size()];
        size_t length = random() % 40;
        for (size_t i = 0; i < length; ++i) line += alphabet[random() % alphabet.size()];
        if (random() % 3 != 0) line += '\n';
        lines.push_back(line);
        if (random() % 4 == 0) {
            std::string twin = line;
            for (char& c : twin)
                if (random() % 2 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            lines.push_back(twin);
        }
        if (random() % 6 == 0) lines.push_back(line);
    }
    lines.resize(count);
    return lines;
}

// The letters of a line in upper case at random, which leaves its order.
std::string random_case(std::mt19937& random, std::string line)
{
    for (char& c : line)
        if (c >= 'a' && c <= 'z' && random() % 2) c = static_cast<char>(c - 'a' + 'A');
    return line;
}

// Records as the tool writes them, name, file and pattern, with a few
// hundred names over fifty files, so that whole lines repeat, lines
// differ only in the case of their pattern, and many share their first
// sixteen or twenty-four bytes.
std::string record(std::mt19937& random)
{
    const char* verbs[] = {"sample_write_", "sample_read_", "compute_", "Parseblockbalance::"};
    std::string name = verbs[random() % 4] + std::string(1, static_cast<char>('a' + random() % 8)) + "_item";
    char file[32];
    snprintf(file, sizeof file, "\tsample%02u.c\t", static_cast<unsigned>(random() % 50));
    return name + file + random_case(random, name + "[ \\t]@PROC") + "\n";
}

// The input McIlroy's adversary builds against a quicksort: std::sort is run
// over items that have no value yet, and each compare fixes values so that
// the partitions split off as few items as they can.  Sorted again with the
// values fixed, std::sort makes the same compares, and its partitions
// spend the depth limit: it ends in the heap sort.  Items never fixed get
// one value above all the others.
std::vector<int> values_against_quicksort(size_t count)
{
    const int gas = static_cast<int>(count);
    std::vector<int> value(count, gas);
    int solid = 0;
    size_t candidate = 0;
    std::vector<size_t> items(count);
    for (size_t i = 0; i < count; ++i) items[i] = i;
    std::sort(items.begin(), items.end(), [&](size_t x, size_t y) {
        if (value[x] == gas && value[y] == gas) value[x == candidate ? x : y] = solid++;
        if (value[x] == gas) candidate = x;
        else if (value[y] == gas) candidate = y;
        return value[x] < value[y];
    });
    return value;
}

// Lines in the order of those values, the letter before each number in
// either case, so that the lines that share the top value compare equal
// and differ.
Lines lines_against_quicksort(std::mt19937& random, size_t count)
{
    Lines lines;
    for (int value : values_against_quicksort(count)) {
        char text[32];
        snprintf(text, sizeof text, "%c%06d\tFILE.PRG\t\n", random() % 2 ? 'k' : 'K', value);
        lines.push_back(text);
    }
    return lines;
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
    std::sort(lines.begin(), lines.end(),
              [](const std::string& a, const std::string& b) { return compare_nocase(a.c_str(), b.c_str()) < 0; });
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
    {"organ pipe", [](std::mt19937& random, size_t count) {
         Lines lines = sorted_records(random, count);
         std::reverse(lines.begin() + static_cast<ptrdiff_t>(count / 2), lines.end());
         return lines;
     }},
    // Lines that agree on their first 40 bytes or more, so that the order
    // of distinct lines comes from their text after the keys.
    {"long shared prefixes", [](std::mt19937& random, size_t count) {
         Lines lines;
         for (size_t i = 0; i < count; ++i) {
             std::string line = random_case(random, "a_very_long_procedure_name_shared_by_all_") +
                                std::to_string(random() % 97) + "\n";
             lines.push_back(line);
         }
         return lines;
     }},
    // A NUL ends what compare_nocase sees: lines equal up to it are equal.
    {"NUL inside", [](std::mt19937& random, size_t count) {
         Lines lines;
         for (size_t i = 0; i < count; ++i) {
             std::string line = random_case(random, "name_" + std::to_string(random() % 7));
             line += '\0';
             line += std::to_string(random()) + "\n";
             lines.push_back(line);
         }
         return lines;
     }},
    {"against quicksort", lines_against_quicksort},
};

// Every size up to 40, sizes around the powers of two, and the most lines
// one run sorts.
std::vector<size_t> table_sizes()
{
    std::vector<size_t> sizes;
    for (size_t size = 0; size <= 40; ++size) sizes.push_back(size);
    sizes.push_back(100);
    sizes.push_back(1000);
    for (size_t power : {64, 128, 256, 1024, 4096})
        for (size_t size : {power - 1, power, power + 1}) sizes.push_back(size);
    sizes.push_back(16383);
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
        SortLine entry{};
        entry.text = text.data() + at;
        entry.length = line.size();
        size_t nul = line.find('\0');
        entry.key_length = nul == std::string::npos ? line.size() : nul;
        make_sort_keys(entry);
        table.push_back(entry);
        at += line.size();
    }
    return table;
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(LineOrder, EveryCompareAgreesWithCompareNocase)
{
    std::mt19937 random(99);
    for (int round = 0; round < 20; ++round) {
        Lines lines = random_lines(random, 300);
        std::string text;
        std::vector<SortLine> table = table_of(lines, text);
        for (size_t i = 0; i < table.size(); ++i) {
            for (size_t j = 0; j < table.size(); j += 1 + random() % 7) {
                int expected = sign(compare_nocase(lines[i].c_str(), lines[j].c_str()));
                ASSERT_EQ(sorts_before(table[i], table[j]), expected < 0) << i << " " << j;
                if (table[i].head == table[j].head && table[i].next == table[j].next) {
                    ASSERT_EQ(sign(compare_after_keys(table[i], table[j])), expected) << i << " " << j;
                }
            }
        }
    }
}

// Where each line of the table stands after std::sort with compare_nocase
// over the lines as strings, as the place of its text.
std::vector<const char*> std_sort_order(const Lines& lines, const std::vector<SortLine>& table)
{
    struct Ref {
        const char* line;
        const char* text;
    };
    std::vector<Ref> refs;
    for (size_t i = 0; i < lines.size(); ++i) refs.push_back({lines[i].c_str(), table[i].text});
    std::sort(refs.begin(), refs.end(), [](const Ref& a, const Ref& b) { return compare_nocase(a.line, b.line) < 0; });
    std::vector<const char*> order;
    for (const Ref& ref : refs) order.push_back(ref.text);
    return order;
}

// The same line of the input at every place, not only an equal one: both
// sorts of the table against std::sort.
void expect_std_sort_order(const std::string& what, const Lines& lines)
{
    std::string text;
    std::vector<SortLine> table = table_of(lines, text);
#if defined(__GLIBCXX__)
    std::vector<const char*> expected = std_sort_order(lines, table);
#endif
    for (auto order : {order_lines, order_lines_by_compares}) {
        std::vector<SortLine> sorted = table;
        order(sorted.data(), sorted.data() + sorted.size());
        const char* by = order == order_lines ? "order_lines" : "order_lines_by_compares";
        ASSERT_EQ(sorted.size(), lines.size());
        for (size_t i = 1; i < sorted.size(); ++i)
            ASSERT_FALSE(sorts_before(sorted[i], sorted[i - 1])) << what << ", " << by << ", out of order at " << i;
#if defined(__GLIBCXX__)
        for (size_t i = 0; i < sorted.size(); ++i)
            ASSERT_EQ(sorted[i].text, expected[i]) << what << ", " << by << ", line " << i;
#endif
    }
}

TEST(LineOrder, EveryShapeAndSizeComesOutAsStdSortLeavesIt)
{
    std::mt19937 random(4);
    for (const Shape& shape : shapes) {
        for (size_t size : table_sizes()) {
            Lines lines = shape.make(random, size);
            ASSERT_EQ(lines.size(), size) << shape.name;
            expect_std_sort_order(std::string(shape.name) + " of " + std::to_string(size), lines);
        }
    }
}

TEST(LineOrder, MoreLinesThanTheRanksPlaceComeOutAsStdSortLeavesThem)
{
    std::mt19937 random(65);
    expect_std_sort_order("65,537 records", records(random, 65537));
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
    expect_std_sort_order("the benchmark sample", lines);
}

// The order of lines as compare_nocase on strings, with the ranges the
// introsort leaves to sort_chunk counted: a range it heap sorts never
// reaches sort_chunk.
struct CountingOrder {
    size_t* chunked;
    bool operator()(const std::string& a, const std::string& b) const { return compare_nocase(a.c_str(), b.c_str()) < 0; }
    uint64_t left_stops(const std::string* first, int count, const std::string& pivot) const
    {
        return introsort::find_left_stops(first, count, pivot, *this);
    }
    uint64_t right_stops(const std::string* first, int count, const std::string& pivot) const
    {
        return introsort::find_right_stops(first, count, pivot, *this);
    }
    void sort_chunk(std::string* first, std::string* last) const
    {
        *chunked += static_cast<size_t>(last - first);
        introsort::insertion_sort(first, last, *this);
    }
};

TEST(LineOrder, TheInputAgainstQuicksortEndsInTheHeapSortAsStdSortDoes)
{
    std::mt19937 random(12);
    for (size_t size : {100, 1000, 16383}) {
        Lines lines = lines_against_quicksort(random, size);
        Lines sorted = lines;
        size_t chunked = 0;
        introsort::sort(sorted.data(), sorted.data() + sorted.size(), CountingOrder{&chunked});
        EXPECT_LT(chunked, size) << "no range was heap sorted, " << size << " lines";
#if defined(__GLIBCXX__)
        Lines expected = lines;
        std::sort(expected.begin(), expected.end(), CountingOrder{&chunked});
        EXPECT_EQ(sorted, expected) << size << " lines";
#endif
    }
}

// Ranks order as the lines do, over the shapes whose lines share the most
// with each other: repeated lines, lines that differ only in case or only
// after their first 24 bytes.
TEST(LineRanks, RanksOrderAsTheLines)
{
    std::mt19937 random(31);
    for (const Shape& shape : shapes) {
        for (size_t size : {1, 23, 24, 600}) {
            Lines lines = shape.make(random, size);
            std::string text;
            std::vector<SortLine> table = table_of(lines, text);
            std::vector<uint32_t> ranks(table.size());
            ASSERT_TRUE(rank_lines(table.data(), table.size(), ranks.data())) << shape.name;
            for (size_t i = 0; i < lines.size(); ++i) {
                ASSERT_LT(ranks[i], lines.size()) << shape.name;
                for (size_t j = 0; j < lines.size(); ++j) {
                    int expected = sign(compare_nocase(lines[i].c_str(), lines[j].c_str()));
                    int got = (ranks[i] > ranks[j]) - (ranks[i] < ranks[j]);
                    ASSERT_EQ(got, expected) << shape.name << " of " << size << ": lines " << i << " and " << j;
                }
            }
        }
    }
}

}  // namespace
