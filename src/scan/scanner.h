// The source file scanner: every file that matches one file spec, line by line.
#pragma once

#include "scan/scan_context.h"

// Scans every file that matches the file spec, in its directory or, as the
// settings ask, in the whole tree below it, on this thread with its state,
// or ahead on worker threads as the settings ask; records go to the tags
// file in the order of the matches.  Returns what it wrote and opened.  A
// matched file or a directory that cannot be opened takes the abort path.
ScanCounts scan_spec(const char* spec, const ScanSettings& settings, ScanThreadState& state, TagsFileWriter& tags);
