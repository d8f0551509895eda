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
    ScanCounts counts;
    SearchDepth depth = settings.whole_tree ? SearchDepth::whole_tree : SearchDepth::one_directory;
    if (dir_search_first(search, spec, depth, &state.tree_listings)) {
        if (settings.workers > 0) {
            counts = scan_matches_ahead(search, settings, state, tags);
        } else {
            ScanContext context{settings, state.buffers, state.detector, tags};
            counts = scan_matches(context, search);
        }
    }
    // A directory of the tree that cannot be read ends the search; it fails
    // once every file found before it is scanned, where a spec naming that
    // directory would fail.
    if (search.open_error) fatal_open(search.dir_part.empty() ? "." : search.dir_part.c_str(), search.open_error);
    return counts;
}
