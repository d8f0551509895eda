// A worker thread that parks for good (it cannot unwind) tells the other
// threads only once it counts as parked: the join that the news prompts
// (the abort path's) then returns instead of waiting for a thread that
// never ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/worker_thread.h"

namespace {

std::atomic<bool> told{false};

// Tells, then stays away a while, as a thread the system put aside right
// after telling would.
void tell_then_linger()
{
    told.store(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

void park_here(void*)
{
    park_this_worker(tell_then_linger);
}

TEST(WorkerThread, JoinPromptedByAParkingWorkerReturns)
{
    // The parked thread never ends: its owner outlives the test.
    static WorkerThread worker;
    ASSERT_TRUE(worker.start(park_here, nullptr));
    while (!told.load()) std::this_thread::yield();
    // Hangs (the test's timeout) when the thread told before it was parked.
    worker.join();
    EXPECT_TRUE(told.load());
}

}  // namespace
