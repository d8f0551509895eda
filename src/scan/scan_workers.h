// Scanning ahead: the files of a file spec scanned on worker threads while
// the main thread writes, reports and counts them in their order.
#pragma once

#include <cstdint>

#include "scan/scan_start.h"

struct DirSearch;
struct FilesWritten;

// How many threads scan ahead; 0 scans every file on the main thread.
extern int scan_worker_count;

// When threads start to scan ahead (scan_start.h) in the tool.
extern ScanAheadStart scan_ahead_start;

// Files of the run that were scanned ahead and written as scanned.
extern int64_t files_scanned_ahead;

// One thread per processor, up to eight; 0 on a single processor.
int default_scan_workers();

// Scans the match the search stands on and every one after it, like
// scan_matches: the tags file, the console output and the counts are those
// of a scan one file at a time.
int64_t scan_matches_ahead(DirSearch& search);

// Adds the tags file, and standard output and error when they are regular
// files, to written; false when the tags file cannot be told apart.
bool find_files_written(FilesWritten& written);

// Stops and joins the threads scanning ahead, if any run; for the abort
// path, before the open files are closed.
void stop_scan_workers();
