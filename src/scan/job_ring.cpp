// The ring of jobs handed to worker threads and taken back in order: its
// claims, and its sleep and wake-up protocol (see JobRing for the memory
// order it relies on).
#include "scan/job_ring.h"

#include <new>

bool JobRing::reserve(size_t capacity)
{
    done_.reset(new (std::nothrow) std::atomic<bool>[capacity]);
    if (!done_) return false;
    capacity_ = capacity;
    return true;
}

void JobRing::list(size_t end)
{
    size_t first = listed_.load();
    if (end == first) return;
    // No one looks at a job before it is listed.
    for (size_t n = first; n < end; ++n) done_[slot(n)].store(false, std::memory_order_relaxed);
    // Store, then load another: sequentially consistent, so that a worker
    // going to sleep sees the new jobs or is woken.  The store releases the
    // jobs' fields to the workers.
    listed_.store(end);
    if (idle_workers_.load() == 0) return;
    std::lock_guard<std::mutex> hold(sleep_lock_);
    // A wake-up for each new job, not a stampede of every worker.
    if (end - first == 1) work_ready_.notify_one();
    else work_ready_.notify_all();
}

// The load of listed acquires the job's fields that the main thread wrote
// before it stored listed.
bool JobRing::claim(size_t& n)
{
    n = handed_out_.load();
    while (n < listed_.load())
        if (handed_out_.compare_exchange_weak(n, n + 1)) return true;
    return false;
}

void JobRing::finish(size_t n)
{
    // Store, then load another: sequentially consistent, so that this load
    // or the main thread's load of done after its store of awaited sees the
    // other's store.  The store also releases the job's results to the
    // main thread.
    done_[slot(n)].store(true);
    if (awaited_.load() == n) {
        std::lock_guard<std::mutex> hold(sleep_lock_);
        job_done_.notify_one();
    }
}

bool JobRing::wait_done(size_t n, std::chrono::milliseconds poll, bool (*give_up)())
{
    if (is_done(n)) return true;
    // Store, then load another (done, below): sequentially consistent
    // against finish.  The poll bounds the wait all the same.
    awaited_.store(n);
    {
        std::unique_lock<std::mutex> hold(sleep_lock_);
        while (!is_done(n) && !give_up()) job_done_.wait_for(hold, poll);
    }
    awaited_.store(no_job);
    return is_done(n);
}

void JobRing::wait_for_work()
{
    std::unique_lock<std::mutex> hold(sleep_lock_);
    // Store, then load another: sequentially consistent, against list's
    // store of listed and load of idle_workers.
    idle_workers_.fetch_add(1);
    while (!stopping_.load() && handed_out_.load() >= listed_.load()) work_ready_.wait(hold);
    idle_workers_.fetch_sub(1);
}

void JobRing::stop()
{
    stopping_.store(true);
    std::lock_guard<std::mutex> hold(sleep_lock_);
    work_ready_.notify_all();
}
