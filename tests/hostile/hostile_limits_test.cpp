// Resource limits: a file-size limit under the system's own handling of
// it, where going past the limit raises SIGXFSZ; every address-space limit
// from one the tool cannot even start under to one it runs under.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "hostile_run.h"

namespace {

std::string write_error(const std::string& name, int error)
{
    return "\nError writing file \"" + name + "\" : " + strerror(error) + "\n";
}

std::string procedures(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += "PROCEDURE Procedure_number_" + std::to_string(i) + "\n";
    return text;
}

struct FileSizeCase {
    const char* name;
    std::string old_tags;        // an existing "tags", appended to; empty for none
    std::string source;          // MAIN.PRG
    rlim_t limit;                // bytes a file may hold
    std::string after_progress;  // the output between the progress line and the error
    const char* failing_file;
};

void PrintTo(const FileSizeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Old lines with bare line feeds come back with CR LF: the sorted file is
// longer than "tags" and only the temporary file goes past the limit.
const std::string bare_line_feeds = "Old_1\told.prg\t\nOld_2\told.prg\t\nOld_3\told.prg\t\n";

const FileSizeCase file_size_cases[] = {
    {"record_write_during_the_scan", "", procedures(3000), 16 * 1024, "", "tags"},
    // Records fewer than the stream's buffer holds; room for valgrind's start.
    {"flush_before_the_sort", "", procedures(40), 1024, "", "tags"},
    {"temporary_file_longer_than_tags", bare_line_feeds, "PROCEDURE Main\n",
     bare_line_feeds.size() + stored({"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main"}).size(), sorting, "tags.$$$"},
};

class HostileFileSize : public testing::TestWithParam<FileSizeCase> {};

// Going past the limit is a failed write like a full disk: its message and
// the abort, which leaves no cut "tags", never a silent death by the signal.
TEST_P(HostileFileSize, PastTheLimitIsAWriteErrorAndTheAbort)
{
    const FileSizeCase& c = GetParam();
    TempDir dir;
    HostileRun run;
    run.files = {{"MAIN.PRG", c.source}};
    if (!c.old_tags.empty()) run.files.push_back({"tags", c.old_tags});
    run.args = {"MAIN.PRG"};
    run.input = InputKind::pipe;
    run.key = "y";
    run.limits = {{RLIMIT_FSIZE, c.limit}};
    ProcessResult result = run_hostile(dir, run);

    EXPECT_EQ(result.term_signal, 0) << strsignal(result.term_signal);
    EXPECT_EQ(result.exit_code, 1);
    std::string before = c.old_tags.empty() ? creating : question;
    EXPECT_EQ(result.output, banner + before + progress("MAIN.PRG") + c.after_progress +
                                 write_error(c.failing_file, EFBIG) + abort_message);
    EXPECT_FALSE(path_exists(dir.file("tags")));
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFileSize, testing::ValuesIn(file_size_cases),
                         [](const testing::TestParamInfo<FileSizeCase>& info) {
                             return std::string(info.param.name);
                         });

// A limit so tight that the C++ runtime had no memory for its reserve of
// exception objects as the process began: an allocation that fails then
// cannot even be reported by an exception.  At every limit, in steps of
// 16 KiB from one too small to start the tool up to the first at which it
// runs, the run either completes or prints the memory message and aborts;
// it is never ended by a signal.  A limit under which the system cannot
// load the tool's libraries ends it with status 127 before it runs.
TEST(HostileLimits, EveryAddressSpaceLimitEndsWithTheMemoryMessageOrSuccess)
{
    TempDir dir;
    // C definitions of long lines, which need the detector's storage, in
    // files enough to be scanned ahead on worker threads where there are
    // several processors.
    std::string parameters;
    for (int p = 0; p < 40; ++p) parameters += "int arg" + std::to_string(p) + ", ";
    for (int f = 0; f < 40; ++f) {
        std::string text = procedures(20);
        for (int i = 0; i < 20; ++i)
            text += "int function_" + std::to_string(f * 20 + i) + "(" + parameters + "int last)\n{\n}\n";
        write_file(dir.file("f" + std::to_string(f) + ".c"), text);
    }
    const std::string memory_end = "\nMemory Exhausted, Unable to Sort TAGS File\n" + abort_message;
    constexpr rlim_t kib = 1024;
    constexpr rlim_t highest = 64 * 1024 * kib;
    // Under a sanitizer or valgrind the tool cannot start with such limits.
    if (run_address_limited(dir, highest).exit_code != 0)
        GTEST_SKIP() << "the tool does not run under a limit of 64 MiB here";
    int successes = 0;
    int memory_aborts = 0;
    for (rlim_t limit = 2048 * kib; limit <= highest && successes < 3; limit += 16 * kib) {
        ProcessResult result = run_address_limited(dir, limit);
        std::string at = std::to_string(limit / kib) + " KiB";
        ASSERT_EQ(result.term_signal, 0) << at << ": " << strsignal(result.term_signal);
        if (result.exit_code == 127 && result.output.empty()) continue;
        if (result.exit_code == 0) {
            successes += 1;
            continue;
        }
        ASSERT_EQ(result.exit_code, 1) << at;
        ASSERT_GE(result.output.size(), memory_end.size()) << at;
        EXPECT_EQ(result.output.substr(result.output.size() - memory_end.size()), memory_end) << at;
        EXPECT_FALSE(path_exists(dir.file("tags"))) << at;
        memory_aborts += 1;
    }
    EXPECT_EQ(successes, 3) << "no limit up to 64 MiB lets the run complete";
    EXPECT_GT(memory_aborts, 0) << "no limit between those that stop the start and those that let it run";
}

}  // namespace
