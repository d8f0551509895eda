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

}  // namespace

void clean_up_after_abort()
{
    // The threads scanning ahead close their own files; they stop first.
    stop_scan_workers();
    fputs(abort_message, stdout);
    text_close_all();
    // A run aborted while it waits for another has touched neither file:
    // deleting them would take the other run's work away under it.  When
    // "tags" is a link, the file it leads to is deleted and the link stays,
    // as the sorted file would have replaced that file and kept the link.
    if (!tags_belong_to_another_run()) {
        remove_file(run_tags_place().target.c_str());
        remove_file(temp_file_name);
    }
}
