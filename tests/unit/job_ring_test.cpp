// The ring of jobs handed to worker threads: claims in the order listed,
// slots reused as jobs are taken back, and the sleep and wake-up protocol,
// whose lost wake-up would leave a thread asleep for good (the tests wait
// without a bound, so that such a fault hangs them until their timeout).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "scan/job_ring.h"

namespace {

constexpr std::chrono::hours forever{1};

bool never()
{
    return false;
}

TEST(JobRing, ClaimsInTheOrderListedAndReusesSlotsTakenBack)
{
    JobRing ring;
    ASSERT_TRUE(ring.reserve(3));
    size_t n = 99;
    EXPECT_EQ(ring.room(), 3u);
    EXPECT_FALSE(ring.claim(n)) << "nothing listed";
    ring.list(2);
    EXPECT_EQ(ring.room(), 1u);
    ASSERT_TRUE(ring.claim(n));
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(ring.claim(n));
    EXPECT_EQ(n, 1u);
    EXPECT_FALSE(ring.claim(n)) << "every listed job claimed";
    EXPECT_EQ(ring.handed_out(), 2u);

    EXPECT_FALSE(ring.is_done(0));
    ring.finish_here(0);
    ring.finish(1);
    EXPECT_TRUE(ring.is_done(0));
    EXPECT_TRUE(ring.wait_done(1, forever, never)) << "a done job is not waited for";
    ring.take_back();
    EXPECT_EQ(ring.taken_back(), 1u);
    EXPECT_EQ(ring.room(), 2u);

    // Jobs 2 and 3; job 3 takes job 0's slot and is not done for it.
    ring.list(4);
    EXPECT_EQ(ring.slot(3), ring.slot(0));
    EXPECT_FALSE(ring.is_done(3));
    EXPECT_EQ(ring.room(), 0u);
    ASSERT_TRUE(ring.claim(n));
    EXPECT_EQ(n, 2u);
}

std::atomic<int> give_up_calls{0};

bool give_up_at_the_third_look()
{
    return ++give_up_calls >= 3;
}

TEST(JobRing, AWaitGivenUpSaysTheJobIsNotDone)
{
    JobRing ring;
    ASSERT_TRUE(ring.reserve(2));
    ring.list(1);
    give_up_calls = 0;
    EXPECT_FALSE(ring.wait_done(0, std::chrono::milliseconds(1), give_up_at_the_third_look));
    EXPECT_GE(give_up_calls.load(), 3);
}

// A worker as the scan runs one: claim, do, finish; sleep when nothing is
// listed; end at the stop.
void run_worker(JobRing& ring, const std::vector<size_t>& inputs, std::vector<size_t>& results)
{
    while (!ring.stopping()) {
        size_t n;
        if (!ring.claim(n)) {
            ring.wait_for_work();
            continue;
        }
        results[ring.slot(n)] = inputs[ring.slot(n)] * 3 + 1;
        ring.finish(n);
    }
}

struct RingRun {
    int workers;
    size_t capacity;
    bool main_claims;  // the main thread does jobs itself while it waits
};

const RingRun ring_runs[] = {
    {1, 1, false},
    {1, 4, false},
    {4, 4, false},
    {4, 16, false},
    {1, 4, true},
    {4, 8, true},
};

// Thousands of jobs through a small ring: every one is done once, with the
// input its slot held when it was listed, and taken back in order.  Without
// the main thread's help every job waits on a worker's wake-up and every
// take-back on the main thread's.
TEST(JobRing, EveryJobIsDoneAndTakenBackInOrder)
{
    constexpr size_t job_total = 20000;
    for (const RingRun& run : ring_runs) {
        JobRing ring;
        ASSERT_TRUE(ring.reserve(run.capacity));
        std::vector<size_t> inputs(run.capacity);
        std::vector<size_t> results(run.capacity);
        std::vector<std::thread> workers;
        for (int i = 0; i < run.workers; ++i)
            workers.emplace_back([&] { run_worker(ring, inputs, results); });
        size_t listed = 0;
        size_t wrong = 0;
        while (ring.taken_back() < job_total) {
            for (size_t room = ring.room(); room > 0 && listed < job_total; --room, ++listed)
                inputs[ring.slot(listed)] = listed * 7;
            ring.list(listed);
            size_t next = ring.taken_back();
            size_t mine;
            while (run.main_claims && !ring.is_done(next) && ring.claim(mine)) {
                results[ring.slot(mine)] = inputs[ring.slot(mine)] * 3 + 1;
                ring.finish_here(mine);
            }
            ASSERT_TRUE(ring.wait_done(next, forever, never));
            wrong += results[ring.slot(next)] != next * 21 + 1;
            ring.take_back();
        }
        ring.stop();
        for (std::thread& worker : workers) worker.join();
        EXPECT_EQ(wrong, 0u) << run.workers << " workers, room for " << run.capacity;
        EXPECT_EQ(ring.handed_out(), job_total);
    }
}

// Workers asleep for want of jobs wake at the stop; a worker that comes to
// sleep after it does not sleep at all.
TEST(JobRing, TheStopWakesEverySleepingWorker)
{
    JobRing ring;
    ASSERT_TRUE(ring.reserve(4));
    std::atomic<int> ended{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&] {
            ring.wait_for_work();
            ended += 1;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ended.load(), 0) << "nothing listed, nothing stopped";
    ring.stop();
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(ended.load(), 3);
    ring.wait_for_work();
    EXPECT_TRUE(ring.stopping());
    ring.restart();
    EXPECT_FALSE(ring.stopping());
}

}  // namespace
