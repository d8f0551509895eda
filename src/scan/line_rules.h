// The scanner's rules for one line of a source file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/scan_context.h"

// The state of the file being scanned.
struct FileScan {
    ScanContext& context;             // the thread's buffers, detector state and records
    const char* file_name = nullptr;  // as opened and written in records
    const char* bare_name = nullptr;  // without its directory, for the file record
    bool file_tagged = false;         // a record of any kind was written for the file
    bool in_block_comment = false;    // a "/*" of an earlier line is still open
    int64_t tags_written = 0;         // records written for the file
};

// Applies every rule to the line in the context's line_buf, which holds len
// characters as read (line feed included when there was one); has_nul says
// whether a NUL byte among them ends the line's text early.  marks holds
// the line_mark bits (scan/source_search.h) of the line's bytes, or more.
void scan_line(FileScan& scan, size_t len, bool has_nul, unsigned marks);

// Writes the file record of a source file: its base name (the bare name up
// to its first '.') and its name as scanned.
void emit_file_record(FileScan& scan);
