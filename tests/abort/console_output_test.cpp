// Where the console output goes does not change the end of a run: redirected
// to a file it holds the fatal and abort messages; a console whose reader has
// gone does not stop the run, which still builds the whole tags file.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "abort_fixture.h"

namespace {

using namespace console_text;
using namespace abort_fixture;

// ---- Standard output redirected to a file ----

struct RedirectCase {
    const char* name;
    std::vector<std::string> seams;
    bool tags_on_full_disk;
    std::string expected;  // after the banner, up to the abort message
};

class AbortRedirected : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(AbortRedirected, FileReceivesTheMessages)
{
    const RedirectCase& c = GetParam();
    TempDir dir;
    TempDir elsewhere;
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    ProcessSpec tool = run_in(dir, {}, c.seams);
    if (c.tags_on_full_disk) with_io_seams(tool, "IO_SEAM_DISK_FULL=tags");
    ProcessSpec spec = tool;
    spec.program = "/bin/sh";
    spec.args = {"-c", "out=$1; shift; exec \"$@\" > \"$out\"", "sh", elsewhere.file("out.txt"),
                 tool.program};
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(read_file(elsewhere.file("out.txt")), banner + c.expected + aborted);
    expect_nothing_left(dir);
}

// clang-format off
const std::vector<RedirectCase> redirect_cases = {
    {"write_failure", {}, true, creating + progress("main.prg") + write_error("tags", strerror(ENOSPC))},
    {"memory_failure", {"BRAMBLEX_FAIL_ALLOC=scan_buffer"}, false, memory_exhausted},
    {"interrupt", {"BRAMBLEX_RAISE_AT=sort_sorted"}, false, creating + progress("main.prg") + sorting()},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(AbortRedirectedOutput, AbortRedirected, ::testing::ValuesIn(redirect_cases),
                         [](const ::testing::TestParamInfo<RedirectCase>& info) { return info.param.name; });

// ---- Standard output a pipe whose reader has gone ----

// Runs the tool with standard output a pipe that nobody reads from any more
// (its read end is closed before the tool starts) and input_bytes as its
// standard input.  Returns the wait status, or -1 on timeout.
int run_with_reader_gone(const ProcessSpec& spec)
{
    int out[2];
    int in[2];
    if (pipe(out) != 0 || pipe(in) != 0) return -1;
    close(out[0]);
    if (write(in[1], spec.input_bytes.data(), spec.input_bytes.size()) !=
        static_cast<ssize_t>(spec.input_bytes.size()))
        return -1;
    close(in[1]);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
        // The tool must cope with a broken pipe by itself.
        signal(SIGPIPE, SIG_DFL);
        if (chdir(spec.cwd.c_str()) != 0) _exit(126);
        std::vector<std::string> words{spec.program};
        words.insert(words.end(), spec.args.begin(), spec.args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = spec.env;
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(spec.program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

const std::string new_records =
    "alpha\ta.prg\tFUNCTION[ \\t]@alpha\r\n"
    "beta\tb.c\tint beta(void)\r\n"
    "Zeta\ta.prg\tPROCEDURE[ \\t]@Zeta\r\n";

struct ClosedConsoleCase {
    const char* name;
    bool appending;
};

class AbortConsoleGone : public ::testing::TestWithParam<ClosedConsoleCase> {};

TEST_P(AbortConsoleGone, RunCompletesWithSortedTags)
{
    TempDir dir;
    write_file(dir.file("a.prg"), "PROCEDURE Zeta\nFUNCTION alpha\n");
    write_file(dir.file("b.c"), "int beta(void)\n{\n}\n");
    if (GetParam().appending) write_file(dir.file("tags"), old_tags(2));
    ProcessSpec spec = run_in(dir, {"a.prg", "b.c"});
    spec.input_bytes = "y";
    int status = run_with_reader_gone(spec);

    ASSERT_NE(status, -1) << "timed out";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // "alpha", "beta", then "Old_...", then "Zeta": letters compare as lower case.
    std::string expected = GetParam().appending
                               ? "alpha\ta.prg\tFUNCTION[ \\t]@alpha\r\nbeta\tb.c\tint beta(void)\r\n" +
                                     old_tags(2) + "Zeta\ta.prg\tPROCEDURE[ \\t]@Zeta\r\n"
                               : new_records;
    EXPECT_EQ(read_file(dir.file("tags")), expected);
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

INSTANTIATE_TEST_SUITE_P(AbortClosedConsole, AbortConsoleGone,
                         ::testing::Values(ClosedConsoleCase{"create", false},
                                           ClosedConsoleCase{"append", true}),
                         [](const ::testing::TestParamInfo<ClosedConsoleCase>& info) {
                             return info.param.name;
                         });

}  // namespace
