// The tags file's record formats and the writer every record passes through.
#pragma once

#include "platform/text_file.h"

// The open tags file, for reading and writing, owned by the run driver.
extern TextFile tags_out;

// Record formats: tag name, TAB, file name, TAB, search pattern, line end.
// keyword: tag, file, static marker or "", keyword as written, tag
constexpr const char* keyword_record_format = "%s\t%s\t%s%s[ \\t]@%s\n";
// assembler: tag, file, tag, PROC as written
constexpr const char* assembler_record_format = "%s\t%s\t%s[ \\t]@%s\n";
// C/C++: tag, file, pattern made from the defining line
constexpr const char* c_record_format = "%s\t%s\t%s\n";
// file: base name, file; the pattern is empty
constexpr const char* file_record_format = "%s\t%s\t\n";

constexpr const char* static_marker = "(s)";

// Formats one record and writes it to tags_out.  A failed write prints the
// write message for "tags" and takes the abort path.
[[gnu::format(printf, 1, 2)]] void emit_record(const char* format, ...);

// When appending to a file whose last line has no line end, the first record
// of the run supplies it, so that the record starts a line of its own.
void supply_line_end_before_first_record();
