// The source file scanner: every file that matches one file spec, line by line.
#pragma once

#include <cstdint>

#include "platform/text_file.h"
#include "scan/scan_start.h"

struct DirSearch;

// Scans every file that matches the file spec and returns the number of records
// written.  A matched file that cannot be opened takes the abort path.
int64_t scan_spec(const char* spec);

// Writes the file record of a source file: its base name (the bare name up
// to its first '.') and its name as scanned.
void emit_file_tag(const char* file_name, const char* bare_name);

// Prints the progress line of a source file opened.
void report_progress(const char* file_name);

// Opens, counts, reports and scans one source file on this thread; a file
// that cannot be opened takes the abort path.  Adds the file to tally, if
// one is given.
int64_t scan_file(const char* file_name, const char* bare_name, ScanTally* tally = nullptr);

// Scans the match the search stands on and every one after it, on this
// thread.
int64_t scan_matches(DirSearch& search);

// The files the run itself writes while it scans: the tags file, and
// standard output and error when they are files.  They grow as the run
// goes, so only the main thread may read one, in its turn.
struct FilesWritten {
    FileIdentity file[3];
    int count = 0;
    bool holds(const FileIdentity& identity) const;
};

// On a scan worker: scans one source file, its records going to the
// thread's record sink, and returns how many it wrote.  A file that is no
// regular file, is one the run writes, or cannot be opened is handed back
// (FileHandedBack) untouched.
// The file is added to tally, if one is given.
int64_t scan_file_ahead(const char* file_name, const char* bare_name, const FilesWritten& written,
                        ScanTally* tally = nullptr);

// Frees what a thread allocated for scanning.
void free_scan_thread_state();
