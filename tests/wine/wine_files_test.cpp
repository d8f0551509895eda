// The Windows tool's replace of a "tags" that is read-only (to Windows, a
// file without write permission): replaced all the same, as on POSIX, and
// the new file read-only in its turn.
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "process.h"

namespace {

TEST(WineFiles, ReadOnlyTagsIsReplacedAndStaysReadOnly)
{
    const std::string old_tags = "Old\told.prg\tPROCEDURE[ \\t]@Old\r\n";
    const std::string main_tags = "Main\tmain.prg\tPROCEDURE[ \\t]@Main\r\n";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string key;  // the answer to the question, if one is asked
        std::string expected;
    };
    const Case cases[] = {
        {"made anew", {"*.prg"}, "", main_tags},
        {"added to", {"main.prg"}, "y", main_tags + old_tags},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_FALSE(dir.path.empty());
        write_file(dir.file("main.prg"), "PROCEDURE Main\n");
        write_file(dir.file("tags"), old_tags);
        ASSERT_EQ(chmod(dir.file("tags").c_str(), 0444), 0);
        ProcessSpec spec;
        spec.program = tool_path();
        spec.args = c.args;
        spec.cwd = dir.path;
        spec.env = clean_environment();
        spec.input_bytes = c.key;
        ProcessResult result = run_process(spec);

        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_code, 0) << result.output;
        EXPECT_EQ(read_file(dir.file("tags")), c.expected);
        struct stat info;
        ASSERT_EQ(stat(dir.file("tags").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0444u);
        EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
    }
}

}  // namespace
