// The source file scanner: every file that matches one file spec, line by line.
#pragma once

#include <cstdint>

// Scans every file that matches the file spec and returns the number of records
// written.  A matched file that cannot be opened takes the abort path.
int64_t scan_spec(const char* spec);

// Writes the file record of a source file: its base name (the bare name up
// to its first '.') and its name as scanned.
void emit_file_tag(const char* file_name, const char* bare_name);
