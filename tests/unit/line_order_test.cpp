// The order of the sort's table against compare_nocase: every compare
// agrees in sign, and the whole table comes out exactly as std::sort with
// compare_nocase leaves it, lines that compare equal included.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tagsfile/compare.h"
#include "tagsfile/line_order.h"

namespace {

// Lines with the bytes that matter to the order: letters of both cases,
// the bytes around 'A'..'Z' and 'a'..'z', bytes from 0x80 on, a NUL inside
// a line, common prefixes of every length, and copies differing only in
// case or after a NUL.
std::vector<std::string> random_lines(std::mt19937& random, size_t count)
{
    const std::string alphabet = std::string("aAzZ@[`{_\t \x80\xC1\xFF" "09") + std::string(1, '\0');
    const std::vector<std::string> prefixes = {"", "sample_", "sample_write_printer", "Sample_Write_Printer\tfile"};
    std::vector<std::string> lines;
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
    return lines;
}

// The table as the sort builds it, over text that keeps the padding after
// the last line.
std::vector<SortLine> table_of(const std::vector<std::string>& lines, std::string& text)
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
        std::vector<std::string> lines = random_lines(random, 300);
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

TEST(LineOrder, TheTableComesOutAsStdSortWithCompareNocaseLeavesIt)
{
    std::mt19937 random(4);
    for (size_t count : {2, 17, 100, 1000, 16383}) {
        std::vector<std::string> lines = random_lines(random, count);
        std::string text;
        std::vector<SortLine> table = table_of(lines, text);
        // What the sort did before its table kept keys: std::sort over the
        // lines as strings, each carrying where it stands in the input.
        struct Ref {
            const char* line;
            const char* text;
        };
        std::vector<Ref> expected;
        for (size_t i = 0; i < lines.size(); ++i) expected.push_back({lines[i].c_str(), table[i].text});
        std::sort(expected.begin(), expected.end(),
                  [](const Ref& a, const Ref& b) { return compare_nocase(a.line, b.line) < 0; });
        order_lines(table.data(), table.data() + table.size());
        ASSERT_EQ(table.size(), expected.size());
        // The same line of the input at every place, not only an equal one.
        for (size_t i = 0; i < table.size(); ++i)
            ASSERT_EQ(table[i].text, expected[i].text) << "count " << count << ", line " << i;
    }
}

}  // namespace
