// What an aborted run leaves behind: no threads, no open files, neither
// "tags" nor "tags.$$$".
#include "driver/abort_cleanup.h"

#include <cstdio>

#include "driver/run_lock.h"
#include "platform/file_ops.h"
#include "platform/text_file.h"
#include "scan/scan_workers.h"
#include "tagsfile/file_names.h"
#include "tagsfile/tags_place.h"

namespace {

constexpr const char* abort_message = "\r*** BRAMBLEX Aborted, TAGS file deleted ***\n";

// A global because the abort path reads it.  Until the interrupt handler
// is in place the run has touched nothing.
bool tags_left = true;

}  // namespace

const char* const abort_kept_message = "\r*** BRAMBLEX Aborted, TAGS file kept ***\n";

void leave_tags_on_abort()
{
    tags_left = true;
}

void delete_tags_on_abort()
{
    tags_left = false;
}

void clean_up_after_abort()
{
    // The threads scanning ahead close their own files; they stop first.
    stop_scan_workers();
    text_close_all();
    // A run aborted while it waits for another has touched neither file:
    // deleting them would take the other run's work away under it, so it
    // deletes nothing and says so.  When "tags" is a link, the file it leads
    // to is deleted and the link stays, as the sorted file would have
    // replaced that file and kept the link.
    const char* message = abort_kept_message;
    if (!tags_belong_to_another_run()) {
        const char* tags = run_tags_place().target.c_str();
        if (!tags_left) remove_file(tags);
        remove_file(temp_file_name);
        // The message says what is true: a "tags" the run left, or could
        // not delete (a read-only directory), is still there.
        if (!name_exists(tags)) message = abort_message;
    }
    fputs(message, stdout);
}
