// Runs that leave more lines than 16,383, more than 65,536 (which a 16-bit
// count would take for a small one) and tens of thousands on both sides,
// creating the tags file and appending to it: every line is kept, in the
// tags file's order, and the run ends normally.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "abort_fixture.h"
#include "tags_order.h"

namespace {

using namespace console_text;
using namespace abort_fixture;

struct ManyLinesCase {
    const char* name;
    int old_lines;    // lines of an existing "tags", 0 for none
    int new_records;  // definitions in the run's one source
    int long_lines = 0;  // of the old lines, those longer than a megabyte
};

// Old lines in no order: file records of scattered numbers, every fifth
// also with its name in upper case.
std::vector<std::string> old_lines(int count)
{
    std::vector<std::string> lines;
    char name[32];
    for (int i = 0; static_cast<int>(lines.size()) < count; ++i) {
        int number = (i * 7919) % count;
        snprintf(name, sizeof name, "Old_%05d", number);
        lines.push_back(std::string(name) + "\told.prg\t\n");
        if (i % 5 == 0 && static_cast<int>(lines.size()) < count) {
            snprintf(name, sizeof name, "OLD_%05d", number);
            lines.push_back(std::string(name) + "\told.prg\t\n");
        }
    }
    return lines;
}

std::string as_file(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line.substr(0, line.size() - 1) + "\r\n";
    return text;
}

// A source whose definitions come in descending order, and the records the
// run writes for them.
std::string many_procedures(int count, std::vector<std::string>& records)
{
    std::string source;
    char name[32];
    for (int i = count - 1; i >= 0; --i) {
        snprintf(name, sizeof name, "%c%06d", i % 2 ? 'P' : 'p', i);
        source += std::string("PROCEDURE ") + name + "\n";
        records.push_back(std::string(name) + "\tmany.prg\tPROCEDURE[ \\t]@" + name + "\n");
    }
    return source;
}

// Where two texts first differ, for a failure message shorter than both.
std::string first_difference(const std::string& got, const std::string& expected)
{
    size_t at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
    return "first difference at byte " + std::to_string(at) + ": got \"" + got.substr(at, 40) + "\", expected \"" +
           expected.substr(at, 40) + "\"";
}

class SortManyLines : public ::testing::TestWithParam<ManyLinesCase> {};

TEST_P(SortManyLines, EveryLineIsKeptInOrder)
{
    const ManyLinesCase& c = GetParam();
    TempDir dir;
    std::vector<std::string> lines = old_lines(c.old_lines - c.long_lines);
    // Longer than any block the sorted lines are copied into on the way
    // out, and between the others in the order.
    for (int i = 0; i < c.long_lines; ++i)
        lines.push_back("Old_" + std::to_string(i * 9) + "\told.prg\t/^" + std::string(1 << 20, 'x') + "$/\n");
    ASSERT_EQ(static_cast<int>(lines.size()), c.old_lines);
    if (c.old_lines > 0) write_file(dir.file("tags"), as_file(lines));
    write_file(dir.file("many.prg"), many_procedures(c.new_records, lines));
    ProcessSpec spec = run_in(dir, c.old_lines > 0 ? std::vector<std::string>{"many.prg"} : std::vector<std::string>{});
    spec.input_bytes = "y";
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(mask_elapsed(result.output), banner + (c.old_lines > 0 ? question + "\n" : creating) +
                                               progress("many.prg") + sorting() + summary(1, c.new_records));
    std::optional<std::string> tags = read_file(dir.file("tags"));
    ASSERT_TRUE(tags.has_value());
    std::string expected = tags_order::sorted_file(lines);
    EXPECT_TRUE(*tags == expected) << first_difference(*tags, expected);
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

INSTANTIATE_TEST_SUITE_P(SortRuns, SortManyLines,
                         ::testing::Values(ManyLinesCase{"create_16384_lines", 0, 16384},
                                           ManyLinesCase{"create_65537_lines", 0, 65537},
                                           ManyLinesCase{"append_to_16383_lines", 16383, 1},
                                           ManyLinesCase{"append_to_65536_lines", 65536, 1},
                                           ManyLinesCase{"append_to_65635_lines", 65635, 1},
                                           ManyLinesCase{"append_40000_to_30000_lines", 30000, 40000},
                                           ManyLinesCase{"append_to_40000_lines_some_of_a_megabyte", 40000, 1, 3}),
                         [](const ::testing::TestParamInfo<ManyLinesCase>& info) { return info.param.name; });

}  // namespace
