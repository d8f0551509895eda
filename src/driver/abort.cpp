// Abort handling: fatal messages, the safe points and the abort sequence.
#include "driver/abort.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "driver/run_lock.h"
#include "platform/file_ops.h"
#include "platform/interrupt.h"
#include "platform/text_file.h"
#include "scan/scan_workers.h"
#include "tagsfile/tags_place.h"

void (*checkpoint_hook)(const char* where) = nullptr;
constinit thread_local bool on_scan_worker = false;
std::atomic<bool> scan_ahead_cancelled{false};

namespace {

constexpr const char* abort_message = "\r*** BRAMBLEX Aborted, TAGS file deleted ***\n";
constexpr const char* memory_message = "\nMemory Exhausted, Unable to Sort TAGS File\n";
constexpr const char* open_message = "\nError opening file \"%s\" : %s\n";
constexpr const char* write_message = "\nError writing file \"%s\" : %s\n";
constexpr const char* read_message = "\nError reading file \"%s\" : %s\n";

[[noreturn]] void hand_back_file()
{
    throw FileHandedBack{};
}

[[noreturn]] void enter_abort_path()
{
    raise_interrupt();
    abort_if_interrupted();
    on_abort(SIGINT);  // reached only if the signal was not recorded
}

}  // namespace

void on_abort(int signal_number)
{
    (void)signal_number;
    if (on_scan_worker) hand_back_file();
    ignore_interrupts();
    // The threads scanning ahead close their own files; they stop first.
    stop_scan_workers();
    fputs(abort_message, stdout);
    text_close_all();
    // A run aborted while it waits for another has touched neither file:
    // deleting them would take the other run's work away under it.
    if (!tags_belong_to_another_run()) {
        remove_file(tags_file_name);
        remove_file(temp_file_name);
    }
    exit(1);
}

void abort_if_interrupted()
{
    if (on_scan_worker) {
        if (interrupt_signal || scan_ahead_cancelled.load(std::memory_order_relaxed)) hand_back_file();
        return;
    }
    if (interrupt_signal) on_abort(interrupt_signal);
}

void fatal_memory()
{
    if (on_scan_worker) hand_back_file();
    fputs(memory_message, stdout);
    enter_abort_path();
}

void fatal_open(const char* name, int error)
{
    if (on_scan_worker) hand_back_file();
    // An open that fails for want of memory is a memory failure.
    if (error == ENOMEM) fatal_memory();
    printf(open_message, name, error_text(error));
    enter_abort_path();
}

void fatal_write(const char* name, int error)
{
    if (on_scan_worker) hand_back_file();
    printf(write_message, name, error_text(error));
    enter_abort_path();
}

void fatal_read(const char* name, int error)
{
    if (on_scan_worker) hand_back_file();
    printf(read_message, name, error_text(error));
    enter_abort_path();
}

void checkpoint(const char* where)
{
    if (checkpoint_hook) checkpoint_hook(where);
    abort_if_interrupted();
}
