// Worker threads over Windows threads, each with a small stack reserved
// for it (a worker needs little, and a large one would take address space
// that a process short of it needs later, for the sort).
#include "platform/worker_thread.h"

#include <new>
#include <process.h>
#include <windows.h>

namespace {

constexpr unsigned worker_stack_size = 256 * 1024;

struct StartRequest {
    void (*run)(void*);
    void* argument;
    WorkerThread* worker;
};

// The WorkerThread of this thread, null on the main thread.
constinit thread_local WorkerThread* this_worker = nullptr;

unsigned __stdcall thread_main(void* request)
{
    StartRequest start = *static_cast<StartRequest*>(request);
    delete static_cast<StartRequest*>(request);
    this_worker = start.worker;
    start.run(start.argument);
    return 0;
}

}  // namespace

bool WorkerThread::start(void (*run)(void* argument), void* argument)
{
    if (running) return false;
    auto* request = new (std::nothrow) StartRequest{run, argument, this};
    if (!request) return false;
    uintptr_t thread = _beginthreadex(nullptr, worker_stack_size, thread_main, request,
                                      STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (thread == 0) {
        delete request;
        return false;
    }
    handle = thread;
    running = true;
    return true;
}

void WorkerThread::join()
{
    if (!running) return;
    HANDLE thread = reinterpret_cast<HANDLE>(handle);
    // A parked thread never ends: it is let go of, not waited for.
    if (!parked.load()) WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    handle = 0;
    running = false;
}

bool on_worker_thread()
{
    return this_worker != nullptr;
}

void park_this_worker(void (*then_tell)())
{
    // Parked first: an owner told before it would wait in its join for a
    // thread that never ends.
    this_worker->parked.store(true);
    then_tell();
    for (;;) Sleep(INFINITE);
}
