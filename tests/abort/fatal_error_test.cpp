// Every fatal error of a run: its message, then the abort message, exit
// status 1, and neither "tags" nor "tags.$$$" left, also when the run was
// appending to a tags file that was there before.
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "abort_fixture.h"

namespace {

using namespace console_text;
using namespace abort_fixture;

std::string reason(int error)
{
    return strerror(error);
}

void link_to(const TempDir& dir, const std::string& name, const std::string& target)
{
    ASSERT_EQ(symlink(target.c_str(), dir.file(name).c_str()), 0) << name << " -> " << target;
}

// Sources and files each case starts from.
void main_prg(const TempDir& dir)
{
    write_file(dir.file("main.prg"), "PROCEDURE Main\nFUNCTION Calc\nPROCEDURE Init\n");
}

// More records than the 256 KiB buffer of a stream holds.
void many_prg(const TempDir& dir)
{
    write_file(dir.file("many.prg"), procedures(4000, "Procedure_with_a_long_name_"));
}

void main_c(const TempDir& dir)
{
    write_file(dir.file("main.c"), "int main(void)\n{\n    return 0;\n}\n");
}

void last_c(const TempDir& dir)
{
    write_file(dir.file("last.c"), "int last(void)\n{\n}\n");
}

void existing_tags(const TempDir& dir, int lines)
{
    write_file(dir.file("tags"), old_tags(lines));
}

const std::string asked = question + "\n";
const std::string memory = memory_exhausted;

struct FatalCase {
    const char* name;
    std::function<void(const TempDir&)> setup;
    std::vector<std::string> args;
    std::vector<std::string> seams;  // settings of the fault-injection build
    std::string input;               // "y" answers the question: append
    std::vector<ResourceLimit> limits;
    std::string expected;            // what follows the banner, up to the abort message
};

class AbortFatal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(AbortFatal, PrintsItsMessageThenAbortsLeavingNoTagsFile)
{
    const FatalCase& c = GetParam();
    TempDir dir;
    c.setup(dir);
    ProcessSpec spec = run_in(dir, c.args, c.seams);
    spec.input_bytes = c.input;
    spec.limits = c.limits;
    spec.ignore_sigxfsz = true;
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.term_signal, 0);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + c.expected + aborted);
    expect_nothing_left(dir);
}

const std::vector<FatalCase> fatal_cases = {
    // The buffers of the scan, allocated before "tags" is looked at.
    {"scan_buffer_first", main_prg, {}, {"BRAMBLEX_FAIL_ALLOC=scan_buffer"}, "", {}, memory},
    {"scan_buffer_second", main_prg, {}, {"BRAMBLEX_FAIL_ALLOC=scan_buffer:2"}, "", {}, memory},
    {"scan_buffer_third", main_prg, {}, {"BRAMBLEX_FAIL_ALLOC=scan_buffer:3"}, "", {}, memory},
    {"scan_buffer_deletes_existing_tags",
     [](const TempDir& d) { main_prg(d); existing_tags(d, 2); },
     {"main.prg"}, {"BRAMBLEX_FAIL_ALLOC=scan_buffer:2"}, "y", {}, memory},

    // "tags" itself cannot be opened.
    {"tags_append_open_is_a_directory",
     [](const TempDir& d) {
         main_prg(d);
         ASSERT_EQ(mkdir(d.file("tagsdir").c_str(), 0755), 0);
         link_to(d, "tags", "tagsdir");
     },
     {"main.prg"}, {}, "y", {}, asked + open_error("tags", reason(EISDIR))},
    {"tags_create_in_missing_directory",
     [](const TempDir& d) { main_prg(d); link_to(d, "tags", "missing/tags"); },
     {}, {}, "", {}, creating + open_error("tags", reason(ENOENT))},

    // A matched source that cannot be opened: beside the standard streams,
    // "tags" and the directory search, no descriptor is left for it.
    {"source_open_create", main_prg, {}, {}, "", {{RLIMIT_NOFILE, 5}},
     creating + open_error("main.prg", reason(EMFILE))},
    {"source_open_append",
     [](const TempDir& d) { main_prg(d); existing_tags(d, 2); },
     {"main.prg"}, {}, "y", {{RLIMIT_NOFILE, 5}}, asked + open_error("main.prg", reason(EMFILE))},
    {"source_open_in_spec_directory",
     [](const TempDir& d) {
         ASSERT_EQ(mkdir(d.file("src").c_str(), 0755), 0);
         write_file(d.file("src/main.prg"), "PROCEDURE Main\n");
     },
     {"src/*.prg"}, {}, "", {{RLIMIT_NOFILE, 5}}, creating + open_error("src/main.prg", reason(EMFILE))},

    // A record write: the stream's buffer fills during the scan, and the
    // run ends there, before the next spec.
    {"record_write_disk_full",
     [](const TempDir& d) { many_prg(d); last_c(d); link_to(d, "tags", "/dev/full"); },
     {"*.prg", "last.c"}, {}, "", {}, creating + progress("many.prg") + write_error("tags", reason(ENOSPC))},
    {"record_write_file_too_large_append",
     [](const TempDir& d) { many_prg(d); last_c(d); existing_tags(d, 2); },
     {"many.prg", "last.c"}, {}, "y", {{RLIMIT_FSIZE, 64 * 1024}},
     asked + progress("many.prg") + write_error("tags", reason(EFBIG))},

    // The records still buffered when the sort begins.
    {"sort_flush_disk_full",
     [](const TempDir& d) { main_prg(d); link_to(d, "tags", "/dev/full"); },
     {}, {}, "", {}, creating + progress("main.prg") + write_error("tags", reason(ENOSPC))},
    {"sort_flush_file_too_large_create", main_prg, {}, {}, "", {{RLIMIT_FSIZE, 10}},
     creating + progress("main.prg") + write_error("tags", reason(EFBIG))},
    {"sort_flush_file_too_large_append",
     [](const TempDir& d) { main_prg(d); existing_tags(d, 2); },
     {"main.prg"}, {}, "y", {{RLIMIT_FSIZE, static_cast<rlim_t>(old_tags(2).size() + 10)}},
     asked + progress("main.prg") + write_error("tags", reason(EFBIG))},

    // More lines than the sort takes.
    {"line_limit_create",
     [](const TempDir& d) { write_file(d.file("lines.prg"), procedures(16384, "P")); },
     {}, {}, "", {}, creating + progress("lines.prg") + sorting() + memory},
    {"line_limit_append",
     [](const TempDir& d) {
         write_file(d.file("one.prg"), "PROCEDURE One\n");
         existing_tags(d, 16383);
     },
     {"one.prg"}, {}, "y", {}, asked + progress("one.prg") + sorting() + memory},

    // The sort's table and its copies of the lines.
    {"line_table_create", main_prg, {}, {"BRAMBLEX_FAIL_ALLOC=line_table"}, "", {},
     creating + progress("main.prg") + sorting() + memory},
    {"line_table_append",
     [](const TempDir& d) { main_prg(d); existing_tags(d, 2); },
     {"main.prg"}, {"BRAMBLEX_FAIL_ALLOC=line_table"}, "y", {},
     asked + progress("main.prg") + sorting() + memory},
    {"line_copy_third_create", main_prg, {}, {"BRAMBLEX_FAIL_ALLOC=line_copy:3"}, "", {},
     creating + progress("main.prg") + sorting() + memory},
    {"line_copy_third_append",
     [](const TempDir& d) { main_prg(d); existing_tags(d, 2); },
     {"main.prg"}, {"BRAMBLEX_FAIL_ALLOC=line_copy:3"}, "y", {},
     asked + progress("main.prg") + sorting() + memory},

    // The C/C++ detector's pending name and pattern.
    {"pending_name", main_c, {}, {"BRAMBLEX_FAIL_ALLOC=pending"}, "", {},
     creating + progress("main.c") + memory},
    {"pending_pattern", main_c, {}, {"BRAMBLEX_FAIL_ALLOC=pending:2"}, "", {},
     creating + progress("main.c") + memory},
    {"pending_append",
     [](const TempDir& d) { main_c(d); existing_tags(d, 2); },
     {"main.c"}, {"BRAMBLEX_FAIL_ALLOC=pending"}, "y", {}, asked + progress("main.c") + memory},

    // "tags.$$$" cannot be created.
    {"temp_create_in_missing_directory",
     [](const TempDir& d) { main_prg(d); link_to(d, "tags.$$$", "missing/tags"); },
     {}, {}, "", {}, creating + progress("main.prg") + sorting() + open_error("tags.$$$", reason(ENOENT))},
    {"temp_create_append",
     [](const TempDir& d) { main_prg(d); existing_tags(d, 2); link_to(d, "tags.$$$", "missing/tags"); },
     {"main.prg"}, {}, "y", {}, asked + progress("main.prg") + sorting() + open_error("tags.$$$", reason(ENOENT))},

    // Writes to "tags.$$$": a small file fails at its closing write, a large
    // one at a line.
    {"temp_closing_write_disk_full",
     [](const TempDir& d) { main_prg(d); link_to(d, "tags.$$$", "/dev/full"); },
     {}, {}, "", {}, creating + progress("main.prg") + sorting() + write_error("tags.$$$", reason(ENOSPC))},
    {"temp_line_write_disk_full",
     [](const TempDir& d) { many_prg(d); link_to(d, "tags.$$$", "/dev/full"); },
     {}, {}, "", {}, creating + progress("many.prg") + sorting() + write_error("tags.$$$", reason(ENOSPC))},
    {"temp_line_write_append",
     [](const TempDir& d) { main_prg(d); existing_tags(d, 8000); link_to(d, "tags.$$$", "/dev/full"); },
     {"main.prg"}, {}, "y", {}, asked + progress("main.prg") + sorting() + write_error("tags.$$$", reason(ENOSPC))},
};

INSTANTIATE_TEST_SUITE_P(AbortFatalErrors, AbortFatal, ::testing::ValuesIn(fatal_cases),
                         [](const ::testing::TestParamInfo<FatalCase>& info) { return info.param.name; });

// The third buffer exists only for C/C++ detection: without it nothing
// fails, and the run completes.
TEST(AbortFatalScanBuffer, ThirdBufferIsNotAllocatedWithoutCParsing)
{
    TempDir dir;
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    ProcessResult result = run_process(run_in(dir, {"-NOC"}, {"BRAMBLEX_FAIL_ALLOC=scan_buffer:3"}));

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(mask_elapsed(result.output), banner + "C/C++ Parsing Disabled\n" + creating +
                                               progress("main.prg") + sorting() + summary(1, 1));
    EXPECT_EQ(read_file(dir.file("tags")), "Main\tmain.prg\tPROCEDURE[ \\t]@Main\r\n");
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

// The largest file the sort takes: one line below the limit that aborts.
TEST(AbortFatalLineLimit, LastLineBelowTheLimitIsSorted)
{
    TempDir dir;
    write_file(dir.file("one.prg"), "PROCEDURE One\n");
    write_file(dir.file("tags"), old_tags(16382));
    ProcessSpec spec = run_in(dir, {"one.prg"});
    spec.input_bytes = "y";
    ProcessResult result = run_process(spec);

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(mask_elapsed(result.output), banner + asked + progress("one.prg") + sorting() + summary(1, 1));
    // Old_... sorts before One (l before n): the new record comes last.
    EXPECT_EQ(read_file(dir.file("tags")), old_tags(16382) + "One\tone.prg\tPROCEDURE[ \\t]@One\r\n");
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

}  // namespace
