// Interrupts: Ctrl-C at the question, SIGINT, SIGTERM and SIGHUP during the
// scan and the sort, after the summary, during the abort itself, and before
// the handler is in place.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "abort_fixture.h"
#include "terminal_session.h"

namespace {

using namespace console_text;
using namespace abort_fixture;

const std::string asked = question + "\n";

// A directory where the question is asked: an existing "tags" and a source
// named on the command line.
void question_dir(const TempDir& dir)
{
    write_file(dir.file("main.prg"), "PROCEDURE Main\nFUNCTION Calc\n");
    write_file(dir.file("tags"), old_tags(2));
}

// The tool with the preloaded signal seams, one of them switched on.
void with_signal_seams(ProcessSpec& spec, const std::string& setting)
{
    spec.env.push_back(std::string("LD_PRELOAD=") + SIGNAL_SEAMS_LIBRARY);
    spec.env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    spec.env.push_back(setting);
}

// ---- At the question, on a terminal ----

struct QuestionInterrupt {
    const char* name;
    std::string keys;   // typed at the question, or empty
    int signal_number;  // sent at the question, or 0
};

class AbortAtQuestion : public ::testing::TestWithParam<QuestionInterrupt> {};

TEST_P(AbortAtQuestion, DeletesTheExistingTagsAndRestoresTheTerminal)
{
    const QuestionInterrupt& c = GetParam();
    TempDir dir;
    question_dir(dir);
    TerminalSession session;
    ASSERT_TRUE(start_session(session, run_in(dir, {"main.prg"})));
    ASSERT_TRUE(read_until(session, question, 10000)) << session.output;
    ASSERT_TRUE(wait_for_key_mode(session, 5000));
    if (!c.keys.empty()) type_keys(session, c.keys);
    if (c.signal_number) kill(session.pid, c.signal_number);
    SessionEnd end = finish_session(session, 10000);

    ASSERT_FALSE(end.timed_out);
    EXPECT_EQ(end.term_signal, 0);
    EXPECT_EQ(end.exit_code, 1);
    // Not an answer: no line end after the question, straight to the message.
    EXPECT_EQ(session.output, on_terminal(banner + question + aborted));
    expect_nothing_left(dir);
    EXPECT_TRUE(same_line_settings(end.settings_after, session.settings_before))
        << "terminal left without echo or in single-key mode";
    EXPECT_EQ(end.left_over, "");
}

INSTANTIATE_TEST_SUITE_P(AbortQuestion, AbortAtQuestion,
                         ::testing::Values(QuestionInterrupt{"ctrl_c_typed", "\x03", 0},
                                           QuestionInterrupt{"sigterm", "", SIGTERM},
                                           QuestionInterrupt{"sighup", "", SIGHUP}),
                         [](const ::testing::TestParamInfo<QuestionInterrupt>& info) {
                             return info.param.name;
                         });

// An interrupt that arrives in the instant between the question and the
// wait for the key, delivered by the terminal-settings call that puts the
// terminal into single-key mode.  The run must abort without
// waiting for a key.
TEST(AbortQuestion, InterruptJustBeforeTheWaitIsNotLost)
{
    TempDir dir;
    question_dir(dir);
    ProcessSpec spec = run_in(dir, {"main.prg"});
    with_signal_seams(spec, "RAISE_IN_KEY_WAIT=1");
    TerminalSession session;
    ASSERT_TRUE(start_session(session, spec));
    bool aborted_without_key = read_until(session, aborted.substr(0, aborted.size() - 1), 3000);
    if (!aborted_without_key) type_keys(session, "n");  // let a waiting run go on
    SessionEnd end = finish_session(session, 10000);

    EXPECT_TRUE(aborted_without_key) << "the interrupt was acted on only after a key";
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_EQ(session.output, on_terminal(banner + question + aborted));
    expect_nothing_left(dir);
    EXPECT_TRUE(same_line_settings(end.settings_after, session.settings_before));
}

// ---- During a long scan ----

constexpr int small_sources = 400;

// Many small sources, then one long file that takes seconds to read, named
// last: the stop signal, sent once progress shows, lands in the scan.
void long_scan_dir(const TempDir& dir)
{
    char name[32];
    for (int i = 0; i < small_sources; ++i) {
        snprintf(name, sizeof name, "f%04d.prg", i);
        write_file(dir.file(name), "PROCEDURE P" + std::to_string(i) + "\nx := 1\nRETURN\n");
    }
    write_file(dir.file("zz.txt"), "");
    ASSERT_EQ(truncate(dir.file("zz.txt").c_str(), 64L << 20), 0);
}

// The output after the header: one progress line for each source read, each
// file once, the long file only as the last, then the abort message.
void expect_progress_then_abort(const std::string& output, const std::string& header)
{
    ASSERT_EQ(output.substr(0, header.size()), header);
    ASSERT_GE(output.size(), header.size() + aborted.size());
    ASSERT_EQ(output.substr(output.size() - aborted.size()), aborted);
    std::string lines = output.substr(header.size(), output.size() - header.size() - aborted.size());
    const size_t line_size = progress("").size();
    ASSERT_EQ(lines.size() % line_size, 0u) << lines;
    size_t count = lines.size() / line_size;
    EXPECT_GE(count, 1u);
    std::set<std::string> seen;
    for (size_t i = 0; i < count; ++i) {
        std::string line = lines.substr(i * line_size, line_size);
        std::string name = line.substr(16, line.find(' ', 16) - 16);
        EXPECT_EQ(line, progress(name));
        EXPECT_TRUE(seen.insert(name).second) << name << " shown twice";
        bool small = name.size() == 9 && name[0] == 'f' && name.substr(5) == ".prg";
        EXPECT_TRUE(small || (name == "zz.txt" && i + 1 == count)) << "unexpected progress line " << name;
    }
}

struct ScanInterrupt {
    const char* name;
    int signal_number;
    bool appending;
    int times = 1;  // sent this many times in a row
};

class AbortDuringScan : public ::testing::TestWithParam<ScanInterrupt> {};

TEST_P(AbortDuringScan, StopSignalDeletesTheTagsFile)
{
    const ScanInterrupt& c = GetParam();
    TempDir dir;
    long_scan_dir(dir);
    if (c.appending) write_file(dir.file("tags"), old_tags(2));
    ProcessSpec spec = run_in(dir, {"f*.prg", "zz.txt"});
    spec.input_bytes = c.appending ? "y" : "n";
    spec.on_output = [&](int pid, const std::string& output) {
        if (output.find("Processing file") == std::string::npos) return false;
        for (int i = 0; i < c.times; ++i) kill(pid, c.signal_number);
        return true;
    };
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.term_signal, 0);
    EXPECT_EQ(result.exit_code, 1);
    expect_progress_then_abort(result.output, banner + (c.appending ? asked : creating));
    expect_nothing_left(dir);
}

INSTANTIATE_TEST_SUITE_P(AbortScan, AbortDuringScan,
                         ::testing::Values(ScanInterrupt{"sigint_create", SIGINT, false},
                                           ScanInterrupt{"sigint_append", SIGINT, true},
                                           ScanInterrupt{"sigterm_create", SIGTERM, false},
                                           ScanInterrupt{"sigterm_append", SIGTERM, true},
                                           ScanInterrupt{"sighup_create", SIGHUP, false},
                                           ScanInterrupt{"sighup_append", SIGHUP, true},
                                           ScanInterrupt{"sigint_twice_append", SIGINT, true, 2}),
                         [](const ::testing::TestParamInfo<ScanInterrupt>& info) { return info.param.name; });

// ---- At each step of the sort, and after the summary ----

struct PointCase {
    const char* point;
    bool appending;
};

class AbortAtPoint : public ::testing::TestWithParam<PointCase> {};

TEST_P(AbortAtPoint, InterruptDeletesBothFiles)
{
    const PointCase& c = GetParam();
    const std::string point = c.point;
    TempDir dir;
    question_dir(dir);
    if (!c.appending) std::remove(dir.file("tags").c_str());
    ProcessSpec spec = run_in(dir, {"main.prg"}, {"BRAMBLEX_RAISE_AT=" + point});
    spec.input_bytes = "y";
    ProcessResult result = run_process(spec);

    std::string expected = banner + (c.appending ? asked : creating) + progress("main.prg");
    if (point != "scanned") expected += sorting();
    // The handler stays armed after the summary: the sorted file goes too.
    if (point == "finished") expected += summary(1, 2);
    expected += aborted;

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(mask_elapsed(result.output), expected);
    expect_nothing_left(dir);
}

std::vector<PointCase> all_points()
{
    std::vector<PointCase> cases;
    for (const char* point :
         {"scanned", "sort_read", "sort_sorted", "sort_written", "sort_synced", "sort_renamed", "finished"})
        for (bool appending : {false, true}) cases.push_back({point, appending});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(AbortSortSteps, AbortAtPoint, ::testing::ValuesIn(all_points()),
                         [](const ::testing::TestParamInfo<PointCase>& info) {
                             return std::string(info.param.point) +
                                    (info.param.appending ? "_append" : "_create");
                         });

// ---- Signals while a write blocks, on a FIFO the test controls ----

// A FIFO outside the run's directory with the smallest buffer the system
// allows, read by the test: the tool's writes to it block until the test
// reads, which holds the tool at a known point.
struct Fifo {
    TempDir where;
    std::string path = where.file("fifo");
    int reader = -1;
    Fifo()
    {
        if (mkfifo(path.c_str(), 0600) != 0) return;
        reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader >= 0) fcntl(reader, F_SETPIPE_SZ, 4096);
    }
    ~Fifo()
    {
        if (reader >= 0) close(reader);
    }
    bool wait_for_data(int timeout_ms) const
    {
        pollfd p{reader, POLLIN, 0};
        return poll(&p, 1, timeout_ms) == 1 && (p.revents & POLLIN);
    }
    // Reads until the writer has closed its end.
    bool drain(int timeout_ms) const
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            char buf[65536];
            ssize_t n = read(reader, buf, sizeof buf);
            if (n == 0) return true;
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (n < 0) {
                pollfd p{reader, POLLIN, 0};
                poll(&p, 1, 20);
            }
        }
    }
};

// A real SIGINT while the sorted lines are being written to "tags.$$$",
// with a tags file larger than a stream's buffer.
TEST(AbortSortSignal, SigintWhileWritingTheSortedFile)
{
    TempDir dir;
    Fifo fifo;
    ASSERT_GE(fifo.reader, 0);
    question_dir(dir);
    write_file(dir.file("tags"), old_tags(12000));
    ProcessSpec spec = run_in(dir, {"main.prg"});
    spec.input_bytes = "y";
    with_signal_seams(spec, "TEMP_WRITES_COPIED_TO=" + fifo.path);
    bool signalled = false;
    bool drained = false;
    spec.on_output = [&](int pid, const std::string&) {
        if (!fifo.wait_for_data(10000)) return true;
        signalled = kill(pid, SIGINT) == 0;
        drained = fifo.drain(10000);
        return true;
    };
    ProcessResult result = run_process(spec);

    ASSERT_TRUE(signalled) << "nothing was written to \"tags.$$$\"";
    EXPECT_TRUE(drained);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + asked + progress("main.prg") + sorting() + aborted);
    expect_nothing_left(dir);
}

// Stop signals that arrive while the abort deletes the files change
// nothing: one abort message, both files gone, status 1.
TEST(AbortTwice, SignalsDuringTheAbortAreIgnored)
{
    TempDir dir;
    question_dir(dir);
    // Interrupted once the sorted "tags.$$$" is written, so that the abort
    // has both files to delete.
    ProcessSpec spec = run_in(dir, {"main.prg"}, {"BRAMBLEX_RAISE_AT=sort_written"});
    spec.input_bytes = "y";
    with_signal_seams(spec, "SIGNALS_IN_ABORT=1");
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.term_signal, 0);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + asked + progress("main.prg") + sorting() + aborted);
    expect_nothing_left(dir);
}

// ---- Before the handler is installed, and when it cannot be ----

TEST(AbortHandler, InterruptBeforeInstallationEndsTheProcessByTheSignal)
{
    TempDir dir;
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    write_file(dir.file("tags"), old_tags(2));
    write_file(dir.file("tags.$$$"), "left over\r\n");
    TerminalSession session;
    ASSERT_TRUE(start_session(session, run_in(dir, {}, {"BRAMBLEX_RAISE_BEFORE_HANDLER=1"})));
    SessionEnd end = finish_session(session, 10000);

    ASSERT_FALSE(end.timed_out);
    EXPECT_EQ(end.term_signal, SIGINT);
    EXPECT_EQ(session.output, on_terminal(banner));
    EXPECT_EQ(read_file(dir.file("tags")), old_tags(2));
    EXPECT_EQ(read_file(dir.file("tags.$$$")), "left over\r\n");
}

TEST(AbortHandler, InstallationFailureEndsWithStatusOneTouchingNothing)
{
    TempDir dir;
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    write_file(dir.file("tags"), old_tags(2));
    write_file(dir.file("tags.$$$"), "left over\r\n");
    ProcessResult result = run_process(run_in(dir, {}, {"BRAMBLEX_FAIL_HANDLER=1"}));

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner);
    EXPECT_EQ(read_file(dir.file("tags")), old_tags(2));
    EXPECT_EQ(read_file(dir.file("tags.$$$")), "left over\r\n");
}

}  // namespace
