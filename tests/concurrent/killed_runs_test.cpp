// A run killed with SIGKILL, which no handler sees, at any moment: "tags"
// is never missing afterwards, and the next run is neither blocked nor
// changed by what the killed run left.
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <thread>

#include "concurrent_fixture.h"

namespace {

using namespace console_text;
using namespace concurrent_fixture;

// The next run after a killed one: what a run alone prints, the tags file
// of a run alone, nothing else left.
void expect_normal_run(const TempDir& dir, const std::string& alone_output, const std::string& alone_tags,
                       const std::string& context)
{
    ProcessResult next = run_process(tool_in(dir));
    ASSERT_FALSE(next.timed_out) << context << ": the next run was blocked";
    EXPECT_EQ(next.exit_code, 0) << context;
    EXPECT_EQ(mask_elapsed(next.output), alone_output) << context;
    EXPECT_EQ(read_file(dir.file("tags")), alone_tags) << context;
    EXPECT_FALSE(path_exists(dir.file("tags.$$$"))) << context;
}

TEST(ConcurrentKill, RunKilledAtRandomMomentsNeverBlocksTheNext)
{
    TempDir dir;
    write_project(dir, 300);
    auto started = std::chrono::steady_clock::now();
    ProcessResult alone = run_process(tool_in(dir));
    auto run_time = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(alone.exit_code, 0);
    std::string alone_output = mask_elapsed(alone.output);
    std::string alone_tags = read_file(dir.file("tags")).value_or("");

    // Moments spread over a whole run and a little after; fixed seed, but
    // where each lands depends on the machine, which is the point.
    std::mt19937 random(16);
    auto longest = std::chrono::duration_cast<std::chrono::microseconds>(run_time * 3 / 2).count();
    std::uniform_int_distribution<long> moment(0, std::max<long>(longest, 1000));
    for (int kill_number = 0; kill_number < 30; ++kill_number) {
        long delay_us = moment(random);
        ProcessSpec spec = tool_in(dir);
        spec.on_output = [&](int pid, const std::string&) {
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
            kill(pid, SIGKILL);
            return true;
        };
        ProcessResult killed = run_process(spec);
        std::string context = "kill " + std::to_string(kill_number) + " after " + std::to_string(delay_us) + " us";
        ASSERT_FALSE(killed.timed_out) << context;
        EXPECT_TRUE(killed.term_signal == SIGKILL || killed.exit_code == 0) << context;
        // The file was there before the run: no moment of the run loses it.
        EXPECT_TRUE(path_exists(dir.file("tags"))) << context << ": \"tags\" is missing";
        expect_normal_run(dir, alone_output, alone_tags, context);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
}

// Killed at each named point of an appending run: "tags" holds the old
// lines (with the run's records once they are written out) up to the
// rename, all of them sorted from the rename on; never anything else.
enum class TagsHold { old_lines, records_appended, sorted };

struct KillPoint {
    const char* point;
    TagsHold holds;
};

class ConcurrentKillAt : public ::testing::TestWithParam<KillPoint> {};

TEST_P(ConcurrentKillAt, TagsHoldsTheFileBeforeOrAfterTheSortAndTheNextRunIsNormal)
{
    const KillPoint& c = GetParam();
    TempDir dir;
    write_file(dir.file("main.prg"), "PROCEDURE Main\nFUNCTION Calc\n");
    const std::string old_tags = "Old\told.prg\t\r\n";
    write_file(dir.file("tags"), old_tags);
    ProcessResult killed = run_process(tool_in(dir, {"main.prg"}, "y", {std::string("BRAMBLEX_KILL_AT=") + c.point}));

    ASSERT_FALSE(killed.timed_out);
    EXPECT_EQ(killed.term_signal, SIGKILL);
    const std::string main = "Main\tmain.prg\tPROCEDURE[ \\t]@Main\r\n";
    const std::string calc = "Calc\tmain.prg\tFUNCTION[ \\t]@Calc\r\n";
    const std::string expected[] = {old_tags, old_tags + main + calc, calc + main + old_tags};
    EXPECT_EQ(read_file(dir.file("tags")), expected[static_cast<int>(c.holds)]);

    expect_normal_run(dir, banner + creating + progress("main.prg") + sorting() + summary(1, 2), calc + main,
                      c.point);
}

INSTANTIATE_TEST_SUITE_P(ConcurrentKillPoints, ConcurrentKillAt,
                         // The records are still in the stream's buffer when the scan ends.
                         ::testing::Values(KillPoint{"scanned", TagsHold::old_lines},
                                           KillPoint{"sort_read", TagsHold::records_appended},
                                           KillPoint{"sort_sorted", TagsHold::records_appended},
                                           KillPoint{"sort_written", TagsHold::records_appended},
                                           KillPoint{"sort_synced", TagsHold::records_appended},
                                           KillPoint{"sort_renamed", TagsHold::sorted},
                                           KillPoint{"finished", TagsHold::sorted}),
                         [](const ::testing::TestParamInfo<KillPoint>& info) { return info.param.point; });

}  // namespace
