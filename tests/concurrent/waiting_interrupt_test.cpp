// Ctrl-C (and the stop signals) while a run waits for another: the abort
// message that says "tags" is kept and exit status 1, on a terminal; the
// files of the run that holds the lock are left to it.
#include <csignal>
#include <gtest/gtest.h>

#include "concurrent_fixture.h"
#include "terminal_session.h"

namespace {

using namespace console_text;
using namespace concurrent_fixture;

struct WaitInterrupt {
    const char* name;
    std::string keys;   // typed while the run waits, or empty
    int signal_number;  // sent while it waits, or 0
    std::string echo;   // what the terminal itself shows of the keys
};

class ConcurrentWaitInterrupt : public ::testing::TestWithParam<WaitInterrupt> {};

TEST_P(ConcurrentWaitInterrupt, TakesTheAbortPathAndLeavesTheOtherRunsFiles)
{
    const WaitInterrupt& c = GetParam();
    TempDir dir;
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    const std::string other_tags = "Other\tother.prg\t\r\n";
    const std::string other_temp = "Other\tother.prg\t\r\nPartly";
    write_file(dir.file("tags"), other_tags);
    write_file(dir.file("tags.$$$"), other_temp);
    HeldLock other_run(dir.path);
    ASSERT_GE(other_run.fd, 0);
    TerminalSession session;
    ASSERT_TRUE(start_session(session, tool_in(dir)));
    ASSERT_TRUE(read_until(session, on_terminal(waiting), 10000)) << session.output;
    if (!c.keys.empty()) type_keys(session, c.keys);
    if (c.signal_number) kill(session.pid, c.signal_number);
    SessionEnd end = finish_session(session, 10000);

    ASSERT_FALSE(end.timed_out) << "the wait did not end";
    EXPECT_EQ(end.term_signal, 0);
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_EQ(session.output, on_terminal(banner + waiting) + c.echo + on_terminal(aborted_kept));
    EXPECT_EQ(read_file(dir.file("tags")), other_tags);
    EXPECT_EQ(read_file(dir.file("tags.$$$")), other_temp);
}

INSTANTIATE_TEST_SUITE_P(ConcurrentWaitInterrupts, ConcurrentWaitInterrupt,
                         ::testing::Values(WaitInterrupt{"ctrl_c_typed", "\x03", 0, "^C"},
                                           WaitInterrupt{"sigterm", "", SIGTERM, ""},
                                           WaitInterrupt{"sighup", "", SIGHUP, ""}),
                         [](const ::testing::TestParamInfo<WaitInterrupt>& info) { return info.param.name; });

// Interrupted once the wait is over: the run holds the lock, the files are
// its own, and the abort deletes them as always.
TEST(ConcurrentWaitInterrupt, AbortAfterTheWaitDeletesTheFilesAsAlways)
{
    TempDir dir;
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    write_file(dir.file("tags"), "Other\tother.prg\t\r\n");
    auto other_run = std::make_unique<HeldLock>(dir.path);
    ASSERT_GE(other_run->fd, 0);
    // SIGINT raised by the fault-injection build as soon as the lock is had.
    ProcessSpec spec = tool_in(dir, {}, "", {"BRAMBLEX_RAISE_AT=locked"});
    spec.on_output = [&](int, const std::string& output) {
        if (output.find(waiting) == std::string::npos) return false;
        other_run->release();
        return true;
    };
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + waiting + aborted);
    EXPECT_FALSE(path_exists(dir.file("tags")));
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

}  // namespace
