// Worker threads over POSIX threads.
#include "platform/worker_thread.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace {

struct StartRequest {
    void (*run)(void*);
    void* argument;
    WorkerThread* worker;
};

// The WorkerThread of this thread, null on the main thread.
constinit thread_local WorkerThread* this_worker = nullptr;

void* thread_main(void* request)
{
    StartRequest start = *static_cast<StartRequest*>(request);
    delete static_cast<StartRequest*>(request);
    this_worker = start.worker;
    start.run(start.argument);
    return nullptr;
}

// Worker threads need little stack.  Each gets one mapped for it and
// unmapped after the join: a default stack of several megabytes, which the
// C library keeps cached after a join, would take address space that a
// process under a memory limit needs later, for the sort.
// The thread's static thread-local storage lives at the top of it too;
// the sanitizers' is large.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t worker_stack_size = 4 * 1024 * 1024;
#else
constexpr size_t worker_stack_size = 256 * 1024;
#endif

size_t page_size()
{
    long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : 4096;
}

// What the workers allocate must not keep address space from the sort
// after they are through (a process under a memory limit needs all of it
// there).  With an allocation arena each, every worker would hold address
// space of its own to the end of the run: they share the one arena.  And
// their larger blocks (the read buffers, the record lists of files scanned
// ahead, 8 KiB to 256 KiB each and several per worker) are mapped each on
// its own and unmapped when freed; in the shared heap they would leave
// holes, freed but still mapped, that no block of the sort's size can use.
// Both settings hold for the whole process to the end of the run, from the
// first worker started (or tried): the sort after a scan on threads maps
// its blocks of 8 KiB and more on their own too, which its large ones are
// anyway.  A run on one processor never sets them and allocates as it
// always did.
void tune_allocation_for_workers()
{
    static bool done = false;
    if (done) return;
    done = true;
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
#ifdef M_MMAP_THRESHOLD
    mallopt(M_MMAP_THRESHOLD, 8 * 1024);
#endif
}

}  // namespace

bool WorkerThread::start(void (*run)(void* argument), void* argument)
{
    if (running) return false;
    tune_allocation_for_workers();
    // The lowest page stays unmapped in effect: an overflow faults.
    size_t guard = page_size();
    size_t mapped = worker_stack_size + guard;
    void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (block == MAP_FAILED) return false;
    bool started = false;
    auto* request = new (std::nothrow) StartRequest{run, argument, this};
    pthread_attr_t attributes;
    pthread_t thread;
    if (request && mprotect(block, guard, PROT_NONE) == 0 && pthread_attr_init(&attributes) == 0) {
        if (pthread_attr_setstack(&attributes, static_cast<char*>(block) + guard, worker_stack_size) == 0)
            started = pthread_create(&thread, &attributes, thread_main, request) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!started) {
        delete request;
        munmap(block, mapped);
        return false;
    }
    static_assert(sizeof thread <= sizeof handle, "a thread's handle fits its place");
    memcpy(&handle, &thread, sizeof thread);
    stack = block;
    stack_mapped = mapped;
    running = true;
    return true;
}

void WorkerThread::join()
{
    if (!running) return;
    // A parked thread never ends; its stack stays mapped for it.
    if (parked.load()) {
        running = false;
        return;
    }
    pthread_t thread;
    memcpy(&thread, &handle, sizeof thread);
    pthread_join(thread, nullptr);
    munmap(stack, stack_mapped);
    stack = nullptr;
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
    for (;;) pause();
}
