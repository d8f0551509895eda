// Worker threads over POSIX threads.
#include "platform/worker_thread.h"

#include <new>

namespace {

struct StartRequest {
    void (*run)(void*);
    void* argument;
};

void* thread_main(void* request)
{
    StartRequest start = *static_cast<StartRequest*>(request);
    // Copied first, so the request can be freed before run, however long run lasts.
    delete static_cast<StartRequest*>(request);
    start.run(start.argument);
    return nullptr;
}

}  // namespace

bool WorkerThread::start(void (*run)(void* argument), void* argument)
{
    if (running) return false;
    auto* request = new (std::nothrow) StartRequest{run, argument};
    if (!request) return false;
    if (pthread_create(&handle, nullptr, thread_main, request) != 0) {
        // No thread was created to free the request, so ownership is still here.
        delete request;
        return false;
    }
    running = true;
    return true;
}

void WorkerThread::join()
{
    // Makes the destructor's call after an explicit join harmless; joining a pthread twice is
    // undefined.
    if (!running) return;
    pthread_join(handle, nullptr);
    running = false;
}
