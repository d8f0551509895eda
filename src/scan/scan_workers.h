// Scanning ahead: the files of a file spec scanned on worker threads while
// the main thread writes, reports and counts them in their order.
#pragma once

#include "scan/scan_context.h"

struct DirSearch;

// One thread per processor, up to eight; 0 on a single processor.
int default_scan_workers();

// Scans the match the search stands on and every one after it with
// settings.workers threads, like scan_matches with the main thread's state:
// the tags file, the console output and the counts are those of a scan one
// file at a time.
ScanCounts scan_matches_ahead(DirSearch& search, const ScanSettings& settings, ScanThreadState& main_state,
                              TagsFileWriter& tags);

// The workers are kept by main_state from one file spec to the next once
// they run, so that each file spec after the first has them from its
// first file on; after the last file spec, end_scan_ahead stops them and
// frees what they share.
void end_scan_ahead(ScanThreadState& main_state);

// Stops and joins the threads scanning ahead, if any run; for the abort
// path, before the open files are closed.
void stop_scan_workers();
