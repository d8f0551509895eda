// A thread of the process that runs one function, joined by its owner.
#pragma once

#include <cstddef>
#include <cstdint>

class WorkerThread {
public:
    WorkerThread() = default;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    ~WorkerThread() { join(); }

    // Starts run(argument) on a new thread; false when the system refuses.
    bool start(void (*run)(void* argument), void* argument);
    // Waits for the thread to end; nothing when none runs.
    void join();

private:
    uintptr_t handle = 0;  // the system's own: a pthread_t, or a Windows thread handle
    bool running = false;
    void* stack = nullptr;  // mapped for the thread where the system lets it, unmapped after the join
    size_t stack_mapped = 0;
};
