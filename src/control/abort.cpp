// Abort handling: fatal messages, the safe points and the abort sequence.
#include "control/abort.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "platform/file_ops.h"
#include "platform/interrupt.h"
#include "platform/worker_thread.h"

void (*checkpoint_hook)(const char* where) = nullptr;

namespace {

constexpr const char* memory_message = "\nMemory Exhausted, Unable to Sort TAGS File\n";
constexpr const char* open_message = "\nError opening file \"%s\" : %s\n";
constexpr const char* write_message = "\nError writing file \"%s\" : %s\n";
constexpr const char* not_regular_reason = "Not a regular file";
constexpr const char* read_message = "\nError reading file \"%s\" : %s\n";

// A global because the abort sequence, which may start anywhere in the run,
// ends the process with it.
void (*abort_cleanup)() = nullptr;

[[noreturn]] void enter_abort_path()
{
    // Before the handler is in place (an allocation of the settings that
    // failed) the signal would end the process without the abort.
    if (!interrupt_handler_installed()) on_abort(SIGINT);
    raise_interrupt();
    abort_if_interrupted();
    on_abort(SIGINT);  // reached only if the signal was not recorded
}

}  // namespace

void set_abort_cleanup(void (*cleanup)())
{
    abort_cleanup = cleanup;
}

void on_abort(int signal_number)
{
    (void)signal_number;
    ignore_interrupts();
    if (abort_cleanup) abort_cleanup();
    exit(1);
}

void abort_if_interrupted()
{
    if (interrupt_signal) on_abort(interrupt_signal);
}

void fatal_memory()
{
    fputs(memory_message, stdout);
    enter_abort_path();
}

void fatal_open(const char* name, int error)
{
    // An open that fails for want of memory is a memory failure.
    if (error == ENOMEM) fatal_memory();
    printf(open_message, name, error_text(error));
    enter_abort_path();
}

void fatal_write(const char* name, int error)
{
    printf(write_message, name, error_text(error));
    enter_abort_path();
}

void fatal_not_regular(const char* name)
{
    printf(open_message, name, not_regular_reason);
    enter_abort_path();
}

void fatal_read(const char* name, int error)
{
    printf(read_message, name, error_text(error));
    enter_abort_path();
}

namespace {

// The C++ runtime ends the process here without an active exception when
// the object of an exception being thrown cannot be allocated: the
// process began under a memory limit too tight for the runtime's reserve
// of such objects, and an allocation has now failed.
[[noreturn]] void on_terminate()
{
    std::exception_ptr active = std::current_exception();
    bool out_of_memory = !active;
    if (active) {
        try {
            std::rethrow_exception(active);
        } catch (const std::bad_alloc&) {
            out_of_memory = true;
        } catch (...) {
        }
    }
    if (!out_of_memory) std::abort();
    if (!on_worker_thread()) fatal_memory();
    fputs(memory_message, stdout);
    park_this_worker(record_interrupt_here);
}

}  // namespace

void report_failed_throws_as_memory_failures()
{
    std::set_terminate(on_terminate);
}

void checkpoint(const char* where)
{
    if (checkpoint_hook) checkpoint_hook(where);
    abort_if_interrupted();
}
