// A thread of the process that runs one function, joined by its owner.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

[[noreturn]] void park_this_worker(void (*then_tell)());

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread() { join(); }

    // Starts run(argument) on a new thread; false when the system refuses.
    bool start(void (*run)(void* argument), void* argument);
    // Waits for the thread to end; nothing when none runs, or when it is
    // parked (park_this_worker), which ends only with the process.
    void join();

private:
    friend void park_this_worker(void (*then_tell)());
    std::atomic<bool> parked{false};
    uintptr_t handle = 0;  // the system's own: a pthread_t, or a Windows thread handle
    bool running = false;
    void* stack = nullptr;  // mapped for the thread where the system lets it, unmapped after the join
    size_t stack_mapped = 0;
};

// True on a thread started by a WorkerThread.
bool on_worker_thread();

// On a worker thread that cannot go on and cannot unwind (an exception
// that could not be thrown): it stops here for good, and its owner no
// longer waits for it, so that the process can end by the abort path on
// another thread.  then_tell, called once the thread counts as parked,
// tells the other threads (so that a join it prompts never waits).
[[noreturn]] void park_this_worker(void (*then_tell)());
