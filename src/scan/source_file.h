// One source file scanned line by line: in its turn on the main thread, or
// ahead of it on a worker thread, which hands back what it may not scan.
#pragma once

#include <cstdint>

#include "platform/file_identity.h"
#include "platform/text_file.h"
#include "scan/scan_context.h"

struct DirSearch;

// Prints the progress line of a source file opened.
void report_progress(const char* file_name);

// Opens, counts, reports and scans one source file on this thread; a file
// that cannot be opened takes the abort path.  Adds the file to tally, if
// one is given.
ScanCounts scan_file(ScanContext& context, const char* file_name, const char* bare_name,
                     ScanTally* tally = nullptr);

// Scans the match the search stands on and every one after it, on this
// thread.
ScanCounts scan_matches(ScanContext& context, DirSearch& search);

// The files the run itself writes while it scans: the tags file, and
// standard output and error when they are files.  They grow as the run
// goes, so only the main thread may read one, in its turn.
struct FilesWritten {
    FileIdentity file[3];
    int count = 0;
    bool holds(const FileIdentity& identity) const;
};

// Adds the tags file, and standard output and error when they are regular
// files, to written; false when the tags file cannot be told apart.
bool find_files_written(const TextFile& tags, FilesWritten& written);

// On a scan ahead: scans one source file, its records going to the
// context's record list, and returns how many it wrote.  A file that is no
// regular file, is one the run writes, or cannot be opened is handed back
// (FileHandedBack) untouched.  The file is added to tally, if one is given.
int64_t scan_file_ahead(ScanContext& context, const char* file_name, const char* bare_name,
                        const FilesWritten& written, ScanTally* tally = nullptr);
