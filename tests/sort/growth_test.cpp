// The sort's table and text outgrowing the room taken for them: another
// program appends lines to "tags" after the run has counted its lines and
// taken its size (the fault-injection build does it at the point named,
// the last line not yet ended).
// Every line is still sorted and kept; a growth whose memory cannot be had
// prints the memory message and aborts, leaving no tags file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "abort_fixture.h"
#include "tags_order.h"

namespace {

using namespace console_text;
using namespace abort_fixture;

// One record: without the growth, a file created from it has one line, and
// the sort asks for no allocation but its first at either site.
const std::string source = "PROCEDURE One\n";
const std::string record = "One\tone.prg\tPROCEDURE[ \\t]@One\n";

// The lines the seam appends; the last, which it leaves without a line
// end, gets one in the sorted file like every other line.
std::vector<std::string> grown_lines(int count)
{
    std::vector<std::string> lines;
    char name[32];
    for (int i = 0; i < count; ++i) {
        snprintf(name, sizeof name, "Grown_%06d", i);
        lines.push_back(std::string(name) + "\tgrown.prg\t\n");
    }
    return lines;
}

struct GrowthCase {
    const char* name;
    int old_lines;     // lines of an existing "tags" (old_tags), 0 for none
    int grown;         // lines appended once the sort has taken its room
    const char* fail;  // the allocation that fails, or "" for none
};

class SortGrowth : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(SortGrowth, GrownLinesAreSortedOrTheRunAborts)
{
    const GrowthCase& c = GetParam();
    TempDir dir;
    write_file(dir.file("one.prg"), source);
    if (c.old_lines > 0) write_file(dir.file("tags"), old_tags(c.old_lines));
    std::vector<std::string> seams = {"BRAMBLEX_GROW_TAGS_AT=sort_allocated:" + std::to_string(c.grown)};
    if (*c.fail) seams.push_back(std::string("BRAMBLEX_FAIL_ALLOC=") + c.fail);
    ProcessSpec spec = run_in(dir, c.old_lines > 0 ? std::vector<std::string>{"one.prg"} : std::vector<std::string>{},
                              seams);
    spec.input_bytes = "y";
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    std::string start = banner + (c.old_lines > 0 ? question + "\n" : creating) + progress("one.prg") + sorting();
    if (*c.fail) {
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.output, start + memory_exhausted + aborted);
        expect_nothing_left(dir);
        return;
    }
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(mask_elapsed(result.output), start + summary(1, 1));
    std::vector<std::string> lines = grown_lines(c.grown);
    lines.push_back(record);
    std::string old = old_tags(c.old_lines);
    for (size_t at = 0, end; (end = old.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(old.substr(at, end - at) + "\n");
    EXPECT_EQ(read_file(dir.file("tags")), tags_order::sorted_file(lines));
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

// The table starts with room for the lines counted (the record and the
// old lines), the text with room for the file's size and one byte; each
// doubles when full, first into a block of its own, then by reallocating
// it.  The allocations count from the sort's first at each site: for the
// table (line_table) the one block that holds both rooms, then each
// growth; for the text (sort_text) each growth only.  So the table's second
// or third allocation and the text's first or second fail at a growth,
// and in a run without one they are never asked for.
INSTANTIATE_TEST_SUITE_P(
    SortRuns, SortGrowth,
    ::testing::Values(GrowthCase{"both_grow_once_create", 0, 1, ""},
                      GrowthCase{"both_grow_once_append", 2, 1, ""},
                      GrowthCase{"both_grow_many_times", 0, 20000, ""},
                      GrowthCase{"both_grow_many_times_append", 500, 20000, ""},
                      GrowthCase{"table_growth_fails", 0, 1, "line_table:2"},
                      GrowthCase{"later_table_growth_fails", 0, 20000, "line_table:3"},
                      GrowthCase{"table_growth_fails_append", 2, 1, "line_table:2"},
                      GrowthCase{"text_growth_fails", 0, 1, "sort_text"},
                      GrowthCase{"later_text_growth_fails", 0, 20000, "sort_text:2"}),
    [](const ::testing::TestParamInfo<GrowthCase>& info) { return info.param.name; });

}  // namespace
