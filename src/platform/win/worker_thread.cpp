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
};

unsigned __stdcall thread_main(void* request)
{
    StartRequest start = *static_cast<StartRequest*>(request);
    delete static_cast<StartRequest*>(request);
    start.run(start.argument);
    return 0;
}

}  // namespace

bool WorkerThread::start(void (*run)(void* argument), void* argument)
{
    if (running) return false;
    auto* request = new (std::nothrow) StartRequest{run, argument};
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
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    handle = 0;
    running = false;
}
