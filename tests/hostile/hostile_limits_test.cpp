// Resource limits the run meets as it writes: a file-size limit under the
// system's own handling of it, where going past the limit raises SIGXFSZ.
#include <gtest/gtest.h>

#include <cerrno>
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
    {"flush_before_the_sort", "", "PROCEDURE Main\n", 10, "", "tags"},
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

}  // namespace
