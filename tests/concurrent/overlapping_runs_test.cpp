// Runs started together in one directory take turns: every run prints what
// a run alone prints (with the waiting line when it waited), and after every
// round "tags" is the tags file of one run.
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <latch>
#include <set>
#include <thread>

#include "concurrent_fixture.h"

namespace {

using namespace console_text;
using namespace concurrent_fixture;

constexpr int project_files = 300;
constexpr int runs_at_once = 3;

// A project and what one run alone does in it.
struct Project {
    TempDir dir;
    ProcessResult alone;
    std::string tags;
    std::set<std::string> sources;
    Project()
    {
        write_project(dir, project_files);
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            sources.insert(entry.path().filename().string());
        alone = run_process(tool_in(dir));
        alone.output = mask_elapsed(alone.output);
        tags = read_file(dir.file("tags")).value_or("");
    }
    // Only the sources and "tags": no lock file, no "tags.$$$".
    std::set<std::string> listing() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            names.insert(entry.path().filename().string());
        return names;
    }
};

void expect_alone(const Project& project)
{
    ASSERT_EQ(project.alone.exit_code, 0) << project.alone.output;
    ASSERT_NE(project.alone.output.find(summary(project_files, 3 * project_files + project_files / 2)),
              std::string::npos)
        << project.alone.output;
    ASSERT_EQ(project.alone.output.find(waiting), std::string::npos);
}

// Starts the runs together; each calls on_output as run_process does.
std::vector<ProcessResult> run_together(const Project& project,
                                        std::function<bool(int, const std::string&)> on_output = {})
{
    std::vector<ProcessResult> results(runs_at_once);
    std::latch start(runs_at_once);
    std::vector<std::thread> threads;
    for (int i = 0; i < runs_at_once; ++i)
        threads.emplace_back([&, i] {
            ProcessSpec spec = tool_in(project.dir);
            spec.on_output = on_output;
            start.arrive_and_wait();
            results[i] = run_process(spec);
            results[i].output = mask_elapsed(results[i].output);
        });
    for (std::thread& thread : threads) thread.join();
    return results;
}

void expect_round(const Project& project, const std::vector<ProcessResult>& results, bool all_waited, int round)
{
    for (const ProcessResult& result : results) {
        ASSERT_FALSE(result.timed_out) << "round " << round;
        EXPECT_EQ(result.exit_code, 0) << "round " << round;
        bool waited = result.output.find(waiting) != std::string::npos;
        EXPECT_EQ(result.output, waited ? after_waiting(project.alone.output) : project.alone.output)
            << "round " << round;
        EXPECT_TRUE(waited || !all_waited) << "round " << round << ": a run did not wait";
    }
    EXPECT_EQ(read_file(project.dir.file("tags")), project.tags) << "round " << round;
    EXPECT_EQ(project.listing(), project.sources) << "round " << round;
}

TEST(ConcurrentRuns, RunsStartedTogetherLeaveTheTagsFileOfOneRun)
{
    Project project;
    expect_alone(project);
    std::set<std::string> expected_listing = project.sources;
    expected_listing.insert("tags");
    project.sources = expected_listing;
    for (int round = 0; round < 10; ++round) {
        expect_round(project, run_together(project), false, round);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
}

// With the lock held as another run holds it, every run prints the waiting
// line, and none touches "tags" until the lock is free.
TEST(ConcurrentRuns, RunsThatFindTheLockHeldWaitThenTakeTurns)
{
    Project project;
    expect_alone(project);
    project.sources.insert("tags");
    const std::string other_runs_tags = "Other\tother.prg\t\r\n";
    for (int round = 0; round < 3; ++round) {
        write_file(project.dir.file("tags"), other_runs_tags);
        auto lock = std::make_unique<HeldLock>(project.dir.path);
        ASSERT_GE(lock->fd, 0);
        std::atomic<int> waiting_runs{0};
        std::thread releaser([&] {
            // Released once every run waits; the wait is bounded by the
            // runs' own timeout, after which they are killed.
            while (waiting_runs.load() < runs_at_once) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_EQ(read_file(project.dir.file("tags")), other_runs_tags) << "a waiting run touched \"tags\"";
            lock->release();
        });
        auto results = run_together(project, [&](int, const std::string& output) {
            if (output.find(waiting) == std::string::npos) return false;
            ++waiting_runs;
            return true;
        });
        if (waiting_runs.load() < runs_at_once) waiting_runs = runs_at_once;  // a run ended without waiting
        releaser.join();
        expect_round(project, results, true, round);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
}

// A run that waited looks at "tags" only afterwards: here the other run
// removed it, so the question is not asked and the file is created.
TEST(ConcurrentRuns, WaitingRunDecidesBetweenAppendingAndCreatingAfterTheWait)
{
    TempDir dir;
    write_file(dir.file("main.prg"), "PROCEDURE Main\n");
    write_file(dir.file("tags"), "Old\told.prg\t\r\n");
    auto lock = std::make_unique<HeldLock>(dir.path);
    ASSERT_GE(lock->fd, 0);
    ProcessSpec spec = tool_in(dir, {"main.prg"}, "y");
    spec.on_output = [&](int, const std::string& output) {
        if (output.find(waiting) == std::string::npos) return false;
        std::remove(dir.file("tags").c_str());
        lock->release();
        return true;
    };
    ProcessResult result = run_process(spec);

    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(mask_elapsed(result.output),
              banner + waiting + creating + progress("main.prg") + sorting() + summary(1, 1));
    EXPECT_EQ(read_file(dir.file("tags")), "Main\tmain.prg\tPROCEDURE[ \\t]@Main\r\n");
}

}  // namespace
