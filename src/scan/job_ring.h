// A ring of jobs that the main thread lists, worker threads claim and do,
// and the main thread takes back in the order it listed them.  The ring
// holds only the jobs' numbers and whether each is done: the jobs
// themselves stand in an array of the caller's, job n in slot(n).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

// taken_back <= handed_out <= listed, and listed - taken_back <= capacity.
// The main thread lists and takes back; the workers (and the main thread,
// while it waits) claim.  The lock and the two conditions serve only to
// sleep when there is nothing to do: each side stores what it did before
// it looks whether the other sleeps, so that no wake-up is lost.
//
// Memory order: every atomic operation is sequentially consistent unless
// it says otherwise, and two places rely on it.  A store followed by a
// load of another variable (list stores listed, then loads idle_workers;
// a worker adds itself to idle_workers, then loads listed; finish stores
// done, then loads awaited; wait_done stores awaited, then loads done) may
// be reordered under acquire and release, so that each side reads the
// other's old value and both sleep: only the single total order of
// sequentially consistent operations rules that out.  And the release of
// a store to listed or done publishes the plain fields of the jobs written
// before it to the thread that loads it.
class JobRing {
public:
    // Room for capacity jobs listed and not taken back; false when memory
    // is short.
    bool reserve(size_t capacity);

    size_t capacity() const { return capacity_; }
    // Where job n stands in the caller's array of capacity jobs.
    size_t slot(size_t n) const { return n % capacity_; }

    // The main thread's view: every job before taken_back() is taken back,
    // every one before listed() listed; room() more may be listed.
    size_t listed() const { return listed_.load(); }
    size_t taken_back() const { return taken_back_; }
    size_t handed_out() const { return handed_out_.load(); }
    size_t room() const { return capacity_ - (listed_.load() - taken_back_); }

    // Lists the jobs from listed() up to end, whose fields the caller wrote
    // into their slots, and wakes as many sleeping workers as it needs.
    void list(size_t end);
    // Takes the next listed job no one claimed yet into n; false when every
    // listed job is claimed.  Any thread.
    bool claim(size_t& n);
    // A worker is through with job n; wakes the main thread if it waits for it.
    void finish(size_t n);
    // The main thread is through with a job it claimed itself.
    void finish_here(size_t n) { done_[slot(n)].store(true); }
    bool is_done(size_t n) const { return done_[slot(n)].load(); }
    // Waits until job n is done or give_up() holds, looking at give_up every
    // poll; returns whether the job is done.
    bool wait_done(size_t n, std::chrono::milliseconds poll, bool (*give_up)());
    // The main thread is through with the job at taken_back().
    void take_back() { taken_back_ += 1; }

    // A worker sleeps until a job is listed that no one claimed, or the stop.
    void wait_for_work();
    // Tells the workers to stop and wakes every one; restart clears it.
    void stop();
    void restart() { stopping_.store(false); }
    bool stopping() const { return stopping_.load(); }
    // The stop as a flag that the workers' scans look at in their safe points.
    const std::atomic<bool>& stop_flag() const { return stopping_; }

private:
    static constexpr size_t no_job = ~size_t{0};

    size_t capacity_ = 0;
    std::unique_ptr<std::atomic<bool>[]> done_;  // of the job in each slot
    size_t taken_back_ = 0;                      // the main thread's alone
    std::atomic<size_t> listed_{0};
    std::atomic<size_t> handed_out_{0};
    std::atomic<size_t> awaited_{no_job};  // the job the main thread sleeps for
    std::atomic<int> idle_workers_{0};
    std::atomic<bool> stopping_{false};
    std::mutex sleep_lock_;
    std::condition_variable work_ready_;
    std::condition_variable job_done_;
};
