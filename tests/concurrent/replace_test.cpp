// The sorted file takes the place of "tags" in one step: a watcher never
// finds "tags" missing, and a "tags" that is a symbolic link stays one, the
// file it leads to being replaced in its own directory.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "concurrent_fixture.h"

namespace {

using namespace console_text;
using namespace concurrent_fixture;

const std::string main_record = "Main\tmain.prg\tPROCEDURE[ \\t]@Main\r\n";
const std::string old_tags = "Old\told.prg\t\r\n";
const std::string appending_output = banner + question + "\n" + progress("main.prg") + sorting() + summary(1, 1);

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

TEST(ReplaceTags, WatcherNeverFindsTagsMissingDuringAppendingRuns)
{
    TempDir dir;
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    write_file(dir.file("tags"), old_tags);
    std::atomic<bool> done{false};
    std::atomic<long> looks{0};
    std::atomic<long> missing{0};
    std::string tags = dir.file("tags");
    std::thread watcher([&] {
        while (!done.load()) {
            if (access(tags.c_str(), F_OK) != 0) ++missing;
            ++looks;
        }
    });
    constexpr int runs = 150;
    int failed_runs = 0;
    for (int i = 0; i < runs; ++i) {
        ProcessResult result = run_process(tool_in(dir, {"main.prg"}, "y"));
        if (result.exit_code != 0 || mask_elapsed(result.output) != appending_output) ++failed_runs;
    }
    done = true;
    watcher.join();

    EXPECT_EQ(failed_runs, 0);
    EXPECT_GT(looks.load(), runs) << "the watcher hardly looked";
    EXPECT_EQ(missing.load(), 0) << "\"tags\" was missing " << missing.load() << " times of " << looks.load();
    // Main sorts before Old.
    EXPECT_EQ(read_file(tags), repeated(main_record, runs) + old_tags);
}

// "tags" as a symbolic link: where it leads, relative to the run's
// directory, and what is there before the run.
struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name, its text; "tags" first
    std::string target;                                      // the file replaced
    bool target_exists;
};

class ReplaceThroughLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ReplaceThroughLink, LinkStaysAndTheFileItLeadsToIsReplacedBesideIt)
{
    const LinkCase& c = GetParam();
    TempDir dir;
    TempDir elsewhere;
    auto in_test = [&](std::string path) {
        if (path.rfind("ELSEWHERE", 0) == 0) path.replace(0, 9, elsewhere.path);
        return path[0] == '/' ? path : dir.file(path);
    };
    std::filesystem::create_directories(dir.file("store"));
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    if (c.target_exists) write_file(in_test(c.target), old_tags);
    for (const auto& [name, text] : c.links) {
        std::string link_text = text.rfind("ELSEWHERE", 0) == 0 ? in_test(text) : text;
        ASSERT_EQ(symlink(link_text.c_str(), in_test(name).c_str()), 0) << name;
    }
    ProcessResult result = run_process(tool_in(dir, {"main.prg"}, "y"));

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(mask_elapsed(result.output), c.target_exists
                                               ? appending_output
                                               : banner + creating + progress("main.prg") + sorting() +
                                                     summary(1, 1));
    EXPECT_EQ(read_file(in_test(c.target)), c.target_exists ? main_record + old_tags : main_record);
    for (const auto& [name, text] : c.links) {
        std::error_code error;
        EXPECT_TRUE(std::filesystem::is_symlink(in_test(name), error)) << name << " is no longer a link";
    }
    std::string target_dir = std::filesystem::path(in_test(c.target)).parent_path().string();
    EXPECT_FALSE(path_exists(target_dir + "/tags.$$$"));
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ReplaceLinks, ReplaceThroughLink, ::testing::Values(
    LinkCase{"relative_into_a_directory", {{"tags", "store/real_tags"}}, "store/real_tags", true},
    LinkCase{"absolute_to_another_directory", {{"tags", "ELSEWHERE/tags"}}, "ELSEWHERE/tags", true},
    LinkCase{"to_a_file_not_yet_there", {{"tags", "store/new_tags"}}, "store/new_tags", false},
    // The second link's text is relative to its own directory.
    LinkCase{"through_two_links", {{"tags", "store/link"}, {"store/link", "real_tags"}}, "store/real_tags", true}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });
// clang-format on

// A run that ends without a tags file (it aborts, or it made a new file and
// found nothing) deletes the file that a link "tags" leads to and keeps the
// link, printing what the same run prints with a plain "tags".
struct EndWithoutTags {
    const char* name;
    std::vector<std::string> args;
    std::string key;
    std::vector<std::string> seams;
    int exit_code;
};

class LinkedTagsDeleted : public ::testing::TestWithParam<EndWithoutTags> {};

TEST_P(LinkedTagsDeleted, FileItLeadsToGoesAndTheLinkStays)
{
    const EndWithoutTags& c = GetParam();
    TempDir plain;
    TempDir linked;
    for (const TempDir* dir : {&plain, &linked}) write_file(dir->file("main.prg"), "PROCEDURE Main\n");
    write_file(plain.file("tags"), old_tags);
    std::filesystem::create_directories(linked.file("store"));
    write_file(linked.file("store/real_tags"), old_tags);
    ASSERT_EQ(symlink("store/real_tags", linked.file("tags").c_str()), 0);

    ProcessResult alone = run_process(tool_in(plain, c.args, c.key, c.seams));
    ProcessResult through_link = run_process(tool_in(linked, c.args, c.key, c.seams));

    EXPECT_EQ(alone.exit_code, c.exit_code);
    EXPECT_FALSE(path_exists(plain.file("tags")));
    EXPECT_EQ(through_link.exit_code, c.exit_code);
    EXPECT_EQ(mask_elapsed(through_link.output), mask_elapsed(alone.output));
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_symlink(linked.file("tags"), error)) << "the link was deleted";
    EXPECT_FALSE(path_exists(linked.file("store/real_tags"))) << "the file the link leads to was left";
    EXPECT_FALSE(path_exists(linked.file("store/tags.$$$")));
    EXPECT_FALSE(path_exists(linked.file("tags.$$$")));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(ReplaceLinks, LinkedTagsDeleted, ::testing::Values(
    EndWithoutTags{"abort_after_the_scan", {"main.prg"}, "y", {"BRAMBLEX_RAISE_AT=scanned"}, 1},
    EndWithoutTags{"abort_after_the_sorted_file_is_written", {"main.prg"}, "n", {"BRAMBLEX_RAISE_AT=sort_written"}, 1},
    EndWithoutTags{"new_file_without_records", {"nothing.xyz"}, "n", {}, 0}),
    [](const ::testing::TestParamInfo<EndWithoutTags>& info) { return info.param.name; });
// clang-format on

// A link to something that is no regular file holds no records: the run
// says so and aborts, and neither the link nor the device is replaced.
TEST(ReplaceThroughLink, LinkToADeviceIsRefusedAndBothStay)
{
    TempDir dir;
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    ASSERT_EQ(symlink("/dev/null", dir.file("tags").c_str()), 0);
    ProcessResult result = run_process(tool_in(dir));

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + creating + open_error("tags", "Not a regular file") + aborted_kept);
    char text[64];
    ssize_t length = readlink(dir.file("tags").c_str(), text, sizeof text);
    EXPECT_EQ(std::string(text, static_cast<size_t>(std::max<ssize_t>(length, 0))), "/dev/null");
    struct stat info;
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/null was replaced";
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
    EXPECT_FALSE(path_exists("/dev/tags.$$$"));
}

}  // namespace
