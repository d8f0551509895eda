// The run's lock on the directory of its tags file.
#include "driver/run_lock.h"

#include <cstdio>

#include "control/abort.h"
#include "control/console.h"
#include "platform/dir_lock.h"
#include "tagsfile/tags_place.h"

namespace {

constexpr const char* waiting_message = "Waiting for another BRAMBLEX run in this directory to finish\n";

// Globals because the abort path asks whether this run may delete "tags";
// the lock lives as long as the process, and its end releases it.
DirLock run_lock;
bool waiting = false;

}  // namespace

namespace {

void wait_for_other_run()
{
    waiting = true;
    console_printf("%s", waiting_message);
    // The line must be seen while the run waits, also through a pipe.
    fflush(stdout);
    dir_lock_wait(run_lock);
    abort_if_interrupted();
    // Held now, or the lock failed otherwise and the run goes on without it.
    waiting = false;
}

}  // namespace

void lock_tags_directory()
{
    use_tags_place(find_tags_place());
    if (dir_lock_try(run_lock, run_tags_place().directory.c_str()) == DirLockResult::busy) wait_for_other_run();
    checkpoint("locked");
}

bool tags_belong_to_another_run()
{
    return waiting && !dir_lock_try_again(run_lock);
}
