// Every fatal error of a run: its message, then the abort message, exit
// status 1, and neither "tags" nor "tags.$$$" left, also when the run was
// appending to a tags file that was there before.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "abort_fixture.h"

namespace {

using namespace console_text;
using namespace abort_fixture;

// The sources the cases name.
const std::map<std::string, std::string> sources = {
    {"main.prg", "PROCEDURE Main\nFUNCTION Calc\nPROCEDURE Init\n"},
    // More records than the buffer of a stream holds (64 KiB).
    {"many.prg", procedures(4000, "Procedure_with_a_long_name_")},
    {"main.c", "int main(void)\n{\n    return 0;\n}\n"},
    {"last.c", "int last(void)\n{\n}\n"},
    {"src/main.prg", "PROCEDURE Main\n"},
};

const std::string asked = question + "\n";
const std::string memory = memory_exhausted;
const std::string disk_full = strerror(ENOSPC);
const std::string too_large = strerror(EFBIG);
const std::string no_directory = strerror(ENOENT);
const std::string too_many_files = strerror(EMFILE);

struct Link {
    const char* name;
    const char* target;
};

// One run that meets a fatal error.  Every run is given "y" as its input,
// which answers the question where it is asked.
struct FatalCase {
    const char* name;
    std::vector<std::string> files;  // from the sources above
    int old_lines;                   // lines of an existing "tags", 0 for none
    std::vector<Link> links;         // symbolic links made in the directory
    std::vector<std::string> args;
    std::vector<std::string> seams;  // settings of the fault-injection build
    std::vector<std::string> io_seams;  // settings of the preloaded file seams
    std::vector<ResourceLimit> limits;
    std::string expected;  // what follows the banner, up to the abort message
};

class AbortFatal : public ::testing::TestWithParam<FatalCase> {};

TEST_P(AbortFatal, PrintsItsMessageThenAbortsLeavingNoTagsFile)
{
    const FatalCase& c = GetParam();
    TempDir dir;
    for (const std::string& name : c.files) {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        write_file(dir.file(name), sources.at(name));
    }
    if (c.old_lines > 0) write_file(dir.file("tags"), old_tags(c.old_lines));
    for (const Link& link : c.links) ASSERT_EQ(symlink(link.target, dir.file(link.name).c_str()), 0);
    ProcessSpec spec = run_in(dir, c.args, c.seams);
    for (const std::string& seam : c.io_seams) with_io_seams(spec, seam);
    spec.input_bytes = "y";
    spec.limits = c.limits;
    spec.ignore_sigxfsz = true;
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.term_signal, 0);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + c.expected + aborted);
    expect_nothing_left(dir);
}

const std::string before_sort = progress("main.prg") + sorting();

// Beside the standard streams, "tags" and the directory search, no
// descriptor is left for a source.
const ResourceLimit no_source_descriptor{RLIMIT_NOFILE, 5};

// Rows: name, sources, lines of an existing "tags", links, arguments, seam
// settings, file seams, limits, expected output.
// clang-format off
const std::vector<FatalCase> fatal_cases = {
    // The buffers of the scan, allocated before "tags" is looked at.
    {"scan_buffer_first", {"main.prg"}, 0, {}, {}, {"BRAMBLEX_FAIL_ALLOC=scan_buffer"}, {}, {}, memory},
    {"scan_buffer_second", {"main.prg"}, 0, {}, {}, {"BRAMBLEX_FAIL_ALLOC=scan_buffer:2"}, {}, {}, memory},
    {"scan_buffer_third", {"main.prg"}, 0, {}, {}, {"BRAMBLEX_FAIL_ALLOC=scan_buffer:3"}, {}, {}, memory},
    {"scan_buffer_existing_tags", {"main.prg"}, 2, {}, {"main.prg"}, {"BRAMBLEX_FAIL_ALLOC=scan_buffer:2"}, {}, {},
     memory},

    // "tags" itself cannot be opened.
    {"tags_create_in_missing_directory", {"main.prg"}, 0, {{"tags", "missing/tags"}}, {}, {}, {}, {},
     creating + open_error("tags", no_directory)},

    // A matched source that cannot be opened.
    {"source_open_create", {"main.prg"}, 0, {}, {}, {}, {}, {no_source_descriptor},
     creating + open_error("main.prg", too_many_files)},
    {"source_open_append", {"main.prg"}, 2, {}, {"main.prg"}, {}, {}, {no_source_descriptor},
     asked + open_error("main.prg", too_many_files)},
    {"source_open_in_spec_directory", {"src/main.prg"}, 0, {}, {"src/*.prg"}, {}, {}, {no_source_descriptor},
     creating + open_error("src/main.prg", too_many_files)},

    // A record write: the stream's buffer fills during the scan, and the
    // run ends there, before the next file spec.
    {"record_write_disk_full", {"many.prg", "last.c"}, 0, {}, {"*.prg", "last.c"}, {}, {"IO_SEAM_DISK_FULL=tags"}, {},
     creating + progress("many.prg") + write_error("tags", disk_full)},
    {"record_write_file_too_large_append", {"many.prg", "last.c"}, 2, {}, {"many.prg", "last.c"}, {}, {},
     {{RLIMIT_FSIZE, 64 * 1024}},
     asked + progress("many.prg") + write_error("tags", too_large)},

    // The records still buffered when the sort begins.
    {"sort_flush_disk_full", {"main.prg"}, 0, {}, {}, {}, {"IO_SEAM_DISK_FULL=tags"}, {},
     creating + progress("main.prg") + write_error("tags", disk_full)},
    {"sort_flush_file_too_large_create", {"main.prg"}, 0, {}, {}, {}, {}, {{RLIMIT_FSIZE, 10}},
     creating + progress("main.prg") + write_error("tags", too_large)},
    {"sort_flush_file_too_large_append", {"main.prg"}, 2, {}, {"main.prg"}, {}, {},
     {{RLIMIT_FSIZE, static_cast<rlim_t>(old_tags(2).size() + 10)}},
     asked + progress("main.prg") + write_error("tags", too_large)},

    // The sort's table and its copies of the lines.
    {"line_table_create", {"main.prg"}, 0, {}, {}, {"BRAMBLEX_FAIL_ALLOC=line_table"}, {}, {},
     creating + before_sort + memory},
    {"line_table_append", {"main.prg"}, 2, {}, {"main.prg"}, {"BRAMBLEX_FAIL_ALLOC=line_table"}, {}, {},
     asked + before_sort + memory},
    // The text's room grows only when another program wrote to "tags" after
    // its size was taken.
    {"sort_text_create", {"main.prg"}, 0, {}, {},
     {"BRAMBLEX_FAIL_ALLOC=sort_text", "BRAMBLEX_GROW_TAGS_AT=sort_allocated:1"}, {}, {},
     creating + before_sort + memory},
    {"sort_text_append", {"main.prg"}, 2, {}, {"main.prg"},
     {"BRAMBLEX_FAIL_ALLOC=sort_text", "BRAMBLEX_GROW_TAGS_AT=sort_allocated:1"}, {}, {},
     asked + before_sort + memory},

    // The C/C++ detector's pending name and pattern.
    {"pending_name", {"main.c"}, 0, {}, {}, {"BRAMBLEX_FAIL_ALLOC=pending"}, {}, {},
     creating + progress("main.c") + memory},
    {"pending_pattern", {"main.c"}, 0, {}, {}, {"BRAMBLEX_FAIL_ALLOC=pending:2"}, {}, {},
     creating + progress("main.c") + memory},
    {"pending_append", {"main.c"}, 2, {}, {"main.c"}, {"BRAMBLEX_FAIL_ALLOC=pending"}, {}, {},
     asked + progress("main.c") + memory},

    // Writes to "tags.$$$": a small file fails at its closing write, a large
    // one at a line.
    {"temp_closing_write_disk_full", {"main.prg"}, 0, {}, {}, {}, {"IO_SEAM_DISK_FULL=tags.$$$"}, {},
     creating + before_sort + write_error("tags.$$$", disk_full)},
    {"temp_line_write_disk_full", {"many.prg"}, 0, {}, {}, {}, {"IO_SEAM_DISK_FULL=tags.$$$"}, {},
     creating + progress("many.prg") + sorting() + write_error("tags.$$$", disk_full)},
    {"temp_line_write_append", {"main.prg"}, 8000, {}, {"main.prg"}, {}, {"IO_SEAM_DISK_FULL=tags.$$$"}, {},
     asked + before_sort + write_error("tags.$$$", disk_full)},
    // Enough lines that the sorted ones are copied out in blocks on a
    // thread of their own, the writes of the blocks failing here.
    {"temp_block_write_append", {"main.prg"}, 40000, {}, {"main.prg"}, {}, {"IO_SEAM_DISK_FULL=tags.$$$"}, {},
     asked + before_sort + write_error("tags.$$$", disk_full)},
};
// clang-format on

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

// The sorted file cannot take the place of "tags": here a directory has
// taken the name after the read-back, and the rename over it fails.  The
// run reports it like a failed write and aborts instead of reporting
// success; the abort cannot delete a directory, so it stays, as the abort
// message says.
struct RenameCase {
    const char* name;
    int old_lines;
    const char* point;  // where "tags" becomes a directory
};

class AbortRename : public ::testing::TestWithParam<RenameCase> {};

TEST_P(AbortRename, FailedRenameIsAWriteErrorOfTagsAndAborts)
{
    const RenameCase& c = GetParam();
    TempDir dir;
    write_file(dir.file("main.prg"), sources.at("main.prg"));
    if (c.old_lines > 0) write_file(dir.file("tags"), old_tags(c.old_lines));
    ProcessSpec spec = run_in(dir, {"main.prg"}, {std::string("BRAMBLEX_TAGS_DIRECTORY_AT=") + c.point});
    spec.input_bytes = "y";
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + (c.old_lines > 0 ? asked : creating) + before_sort +
                                 write_error("tags", strerror(EISDIR)) + aborted_kept);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("tags")));
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

INSTANTIATE_TEST_SUITE_P(AbortRenameFails, AbortRename,
                         ::testing::Values(RenameCase{"after_read_back_create", 0, "sort_read"},
                                           RenameCase{"after_read_back_append", 2, "sort_read"},
                                           RenameCase{"just_before_the_rename_append", 2, "sort_synced"}),
                         [](const ::testing::TestParamInfo<RenameCase>& info) { return info.param.name; });

// The temporary file could be made when the run began, but by the sort a
// directory holding a file has taken its name: the open message, and the
// abort deletes "tags" and leaves the directory, which is not the run's.
class AbortTempTaken : public ::testing::TestWithParam<int> {};

TEST_P(AbortTempTaken, TemporaryFileThatCannotBeMadeAtTheSortAborts)
{
    int old_lines = GetParam();
    TempDir dir;
    write_file(dir.file("main.prg"), sources.at("main.prg"));
    if (old_lines > 0) write_file(dir.file("tags"), old_tags(old_lines));
    ProcessSpec spec = run_in(dir, {"main.prg"}, {"BRAMBLEX_TEMP_DIRECTORY_AT=sort_sorted"});
    spec.input_bytes = "y";
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + (old_lines > 0 ? asked : creating) + before_sort +
                                 open_error("tags.$$$", strerror(EISDIR)) + aborted);
    EXPECT_FALSE(path_exists(dir.file("tags")));
    EXPECT_TRUE(path_exists(dir.file("tags.$$$/kept")));
}

INSTANTIATE_TEST_SUITE_P(AbortTempTakenAtSort, AbortTempTaken, ::testing::Values(0, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param > 0 ? "append" : "create";
                         });

}  // namespace
