// The Windows tool as a user runs it: file specs written with backslashes
// and drives give the names as written, and Ctrl-C (which Wine hands to
// the tool as the console's Ctrl-C event) takes the abort path at the
// question and while the run waits for another run in its folder.
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "console_text.h"
#include "process.h"

namespace {

using namespace console_text;

ProcessSpec tool_in(const TempDir& dir, std::vector<std::string> args)
{
    ProcessSpec spec;
    spec.program = tool_path();
    spec.args = std::move(args);
    spec.cwd = dir.path;
    spec.env = clean_environment();
    return spec;
}

// Sends SIGINT once the output holds text.
std::function<bool(int, const std::string&)> interrupt_after(const std::string& text)
{
    return [text](int pid, const std::string& output) {
        if (output.find(text) == std::string::npos) return false;
        kill(pid, SIGINT);
        return true;
    };
}

// The folder as Windows names it under Wine, whose drive Z: is the root of
// the host's file system: "Z:\tmp\...".
std::string windows_name(const std::string& path)
{
    std::string name = "Z:" + std::filesystem::absolute(path).string();
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

TEST(WineTool, SpecsWithBackslashesAndDrivesKeepTheirNames)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::filesystem::create_directories(dir.file("sub"));
    write_file(dir.file("sub/one.prg"), "FUNCTION One\n");
    write_file(dir.file("sub/two.bas"), "SUB Two\n");
    struct Case {
        std::string spec;
        std::string name;  // of sub/one.prg, as the tags file gives it
    };
    const Case cases[] = {
        {"sub\\*.prg", "sub\\one.prg"},
        {"SUB\\ONE.PRG", "SUB\\one.prg"},
        {windows_name(dir.path) + "\\sub\\o*", windows_name(dir.path) + "\\sub\\one.prg"},
        {"Z:" + dir.path + "/sub/*.prg", "Z:" + dir.path + "/sub/one.prg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        std::filesystem::remove(dir.file("tags"));  // no question: a new file each time
        ProcessResult result = run_process(tool_in(dir, {c.spec}));
        ASSERT_FALSE(result.timed_out);
        EXPECT_EQ(result.exit_code, 0) << result.output;
        EXPECT_EQ(read_file(dir.file("tags")), "One\t" + c.name + "\tFUNCTION[ \\t]@One\r\n");
        EXPECT_EQ(mask_elapsed(result.output),
                  banner + creating + progress(c.name) + sorting() + summary(1, 1));
    }
}

TEST(WineTool, CtrlCAtTheQuestionAborts)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    write_file(dir.file("tags"), "Old\told.prg\tPROCEDURE[ \\t]@Old\r\n");
    ProcessSpec spec = tool_in(dir, {"main.prg"});
    spec.input = InputKind::open_pipe;
    spec.on_output = interrupt_after(question);
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out) << "the question was not cut short";
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + question + aborted);
    EXPECT_FALSE(path_exists(dir.file("tags")));
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

// The other run holds the folder's lock while it asks its question; the
// run that waits for it is interrupted, says that "tags" is kept and
// leaves it alone, and the other run goes on to its own end.
TEST(WineTool, CtrlCWhileWaitingForAnotherRunAborts)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    const std::string old_tags = "Old\told.prg\tPROCEDURE[ \\t]@Old\r\n";
    write_file(dir.file("tags"), old_tags);

    ProcessResult asking;
    std::atomic<int> asking_pid{0};
    std::atomic<bool> asked{false};
    ProcessSpec asking_spec = tool_in(dir, {"main.prg"});
    asking_spec.input = InputKind::open_pipe;
    asking_spec.timeout_ms = 60000;
    asking_spec.on_output = [&](int pid, const std::string& output) {
        asking_pid = pid;
        if (output.find(question) == std::string::npos) return false;
        asked = true;
        return true;
    };
    std::thread other([&] { asking = run_process(asking_spec); });
    for (int waited = 0; !asked && waited < 30000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(asked) << "the other run did not ask";

    ProcessSpec waiting_spec = tool_in(dir, {"main.prg"});
    waiting_spec.on_output = interrupt_after(waiting);
    ProcessResult interrupted = run_process(waiting_spec);
    EXPECT_EQ(read_file(dir.file("tags")), old_tags);
    kill(asking_pid, SIGINT);
    other.join();

    ASSERT_FALSE(interrupted.timed_out) << "the wait was not cut short";
    EXPECT_EQ(interrupted.exit_code, 1);
    EXPECT_EQ(interrupted.output, banner + waiting + aborted_kept);
    EXPECT_EQ(asking.exit_code, 1);
    EXPECT_EQ(asking.output, banner + question + aborted);
}

}  // namespace
