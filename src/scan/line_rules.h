// The scanner's rules for one line of a source file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/c_detector.h"

// The state of the file being scanned.
struct FileScan {
    const char* file_name = nullptr;  // as opened and written in records
    const char* bare_name = nullptr;  // without its directory, for the file record
    bool file_tagged = false;         // a record of any kind was written for the file
    bool in_block_comment = false;    // a "/*" of an earlier line is still open
    int64_t tags_written = 0;         // records written for the file
    CDetectorState* detector = nullptr;  // the file's C/C++ detector state
};

// Applies every rule to the line in line_buf, which holds len characters
// as read (line feed included when there was one); has_nul says whether a
// NUL byte among them ends the line's text early.  marks holds the
// line_mark bits (platform/byte_search.h) of the line's bytes, or more.
void scan_line(FileScan& scan, size_t len, bool has_nul = true, unsigned marks = ~0u);
