// scan_spec: the files of one file spec, each scanned on this thread, or
// ahead on the scan workers.
#include "scan/scanner.h"

#include "control/abort.h"
#include "platform/dir_search.h"
#include "scan/scan_workers.h"
#include "scan/source_file.h"

ScanCounts scan_spec(const char* spec, const ScanSettings& settings, ScanThreadState& state, TagsFileWriter& tags)
{
    DirSearch search;
    if (!dir_search_first(search, spec)) {
        if (search.open_error) fatal_open(search.dir_part.empty() ? "." : search.dir_part.c_str(), search.open_error);
        return ScanCounts{};
    }
    if (settings.workers > 0) return scan_matches_ahead(search, settings, state, tags);
    ScanContext context{settings, state.buffers, state.detector, tags};
    return scan_matches(context, search);
}
