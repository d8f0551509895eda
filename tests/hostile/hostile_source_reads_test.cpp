// Sources that fail the run's reading of them: one that turns into a FIFO
// between the listing of its directory and its open, one whose reading
// fails with an input/output error.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

#include "hostile_run.h"

namespace {

std::string numbered(const char* format, int n)
{
    char text[64];
    snprintf(text, sizeof text, format, n);
    return text;
}

struct FifoCase {
    const char* name;
    std::vector<std::string> args;
};

void PrintTo(const FifoCase& c, std::ostream* out)
{
    *out << c.name;
}

// The listing finds b.prg a regular file; as it is opened, a FIFO has taken
// its name.  Named in its own spec it is opened on the main thread; matched
// by a wildcard after other files, on a worker first.
const FifoCase fifo_cases[] = {
    {"own_spec", {"a.prg", "b.prg", "c.prg"}},
    {"wildcard", {"?.prg"}},
};

class HostileFifoSource : public testing::TestWithParam<FifoCase> {};

// No open waits for a writer: the FIFO is no source file and is passed over
// as the listing passes over anything but regular files.
TEST_P(HostileFifoSource, ReplacedByAFifoIsPassedOverWithoutWaiting)
{
    TempDir dir;
    HostileRun run;
    run.files = {{"a.prg", "PROCEDURE Alpha\n"}, {"b.prg", "PROCEDURE Beta\n"}, {"c.prg", "PROCEDURE Gamma\n"}};
    run.args = GetParam().args;
    run.io_seam = "IO_SEAM_FIFO_AT_OPEN=b.prg";
    run.timeout_ms = 10000;
    ProcessResult result = run_hostile(dir, run);

    ASSERT_FALSE(result.timed_out) << "the run waits on the FIFO";
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output.find(progress("b.prg")), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(summary(2, 2)), std::string::npos) << result.output;
    EXPECT_EQ(read_file(dir.file("tags")),
              stored({"Alpha\ta.prg\tPROCEDURE[ \\t]@Alpha", "Gamma\tc.prg\tPROCEDURE[ \\t]@Gamma"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFifoSource, testing::ValuesIn(fifo_cases),
                         [](const testing::TestParamInfo<FifoCase>& info) { return std::string(info.param.name); });

// Among files enough for the workers to scan ahead, one whose reading fails
// (what is mapped at address 0 of the process reading it, through a link):
// the read message names it and the run aborts, whichever thread read it
// first.
TEST(HostileReadError, FailedReadAmongManyFilesAborts)
{
    TempDir dir;
    HostileRun run;
    for (int i = 0; i < 200; ++i) run.files.push_back({numbered("f%03d.prg", i), "PROCEDURE Fine\n"});
    ASSERT_EQ(symlink("/proc/self/mem", dir.file("f100x.prg").c_str()), 0);
    ProcessResult result = run_hostile(dir, run);

    EXPECT_EQ(result.exit_code, 1);
    const std::string tail = "\nError reading file \"f100x.prg\" : Input/output error\n" + abort_message;
    ASSERT_GE(result.output.size(), tail.size());
    EXPECT_EQ(result.output.substr(result.output.size() - tail.size()), tail);
    EXPECT_FALSE(path_exists(dir.file("tags")));
}

}  // namespace
