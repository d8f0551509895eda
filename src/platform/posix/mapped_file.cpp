// Mapping a file read-only, and the bus-error handler that keeps a mapping
// readable when another program cuts the file short while it is mapped.
#include "platform/mapped_file.h"

#include <array>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// The live mappings, for the bus-error handler: a read of a mapped page
// past the end of a file that shrank raises SIGBUS, and the handler must
// tell whether the address is in one of ours without taking a lock.  So
// this table is a global of plain atomics: a signal handler can reach no
// other state.
struct MappingSlot {
    std::atomic<uintptr_t> start{0};
    std::atomic<size_t> size{0};
    std::atomic<bool> cut_short{false};
};
constexpr size_t mapping_slots = 256;
std::array<MappingSlot, mapping_slots> live_mappings;

// Puts zero pages in place of the mapping that holds the faulting address,
// so that the read that faulted, done again on return, reads zeros.  Any
// other bus error takes the default action: the handler stands down and
// the read faults again.
void on_bus_error(int, siginfo_t* info, void*)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (MappingSlot& slot : live_mappings) {
        uintptr_t start = slot.start.load();
        size_t size = slot.size.load();
        if (start == 0 || address < start || address - start >= size) continue;
        mmap(reinterpret_cast<void*>(start), size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        slot.cut_short.store(true);
        return;
    }
    signal(SIGBUS, SIG_DFL);
}

void install_bus_error_handler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action = {};
        action.sa_sigaction = on_bus_error;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, nullptr);
    });
}

int take_slot(void* start, size_t size)
{
    for (size_t i = 0; i < mapping_slots; ++i) {
        uintptr_t free_slot = 0;
        MappingSlot& slot = live_mappings[i];
        if (!slot.start.compare_exchange_strong(free_slot, reinterpret_cast<uintptr_t>(start))) continue;
        slot.cut_short.store(false);
        slot.size.store(size);
        return static_cast<int>(i);
    }
    return -1;
}

// A descriptor closed when it goes out of scope.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0) close(fd);
    }
};

// Closes the descriptor of a file whose mapping is gone.  When the file was
// deleted or renamed over since it was mapped, the descriptor is its last
// reference, and closing it frees the file's pages from the page cache:
// some 15 ms for a tags file of 64 MiB, which the request that reads the
// new file would wait for, or contend with.  So it is closed on a thread of
// its own, at the lowest priority where the system has one: no request
// waits for that work.  The descriptor is kept open while the file is
// mapped so that the unmapping, which holds the process's memory map, is
// cheap and done at once by the thread that lets go.
void close_later(int descriptor)
{
    try {
        std::thread([descriptor] {
#ifdef SCHED_IDLE
            sched_param lowest = {};
            pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest);
#endif
            close(descriptor);
        }).detach();
    } catch (const std::system_error&) {
        close(descriptor);
    }
}

}  // namespace

std::unique_ptr<MappedFile> MappedFile::open(const std::string& path, size_t limit)
{
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) return nullptr;
    struct stat info;
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > limit)
        return nullptr;
    std::unique_ptr<MappedFile> mapped(new MappedFile);
    mapped->stamp_ = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                      static_cast<uint64_t>(info.st_size),
                      static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
    size_t size = static_cast<size_t>(info.st_size);
    if (size == 0) return mapped;
    install_bus_error_handler();
    void* start = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (start == MAP_FAILED) return nullptr;
    int slot = take_slot(start, size);
    if (slot < 0) {
        munmap(start, size);
        return nullptr;
    }
    mapped->start_ = start;
    mapped->size_ = size;
    mapped->slot_ = slot;
    mapped->descriptor_ = file.fd;
    file.fd = -1;
    return mapped;
}

MappedFile::~MappedFile()
{
    if (slot_ < 0) return;
    live_mappings[static_cast<size_t>(slot_)].start.store(0);
    munmap(start_, size_);
    close_later(descriptor_);
}

bool MappedFile::cut_short() const
{
    return slot_ >= 0 && live_mappings[static_cast<size_t>(slot_)].cut_short.load();
}
