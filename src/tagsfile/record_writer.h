// The tags file's record formats and the writer every record passes through.
#pragma once

#include <cstddef>
#include <string>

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
// file: length of the base name, the name it begins, file; the pattern is empty
constexpr const char* file_record_format = "%.*s\t%s\t\n";

constexpr const char* static_marker = "(s)";

// Formats one record and writes it to tags_out.  A failed write prints the
// write message for "tags" and takes the abort path.
[[gnu::format(printf, 1, 2)]] void emit_record(const char* format, ...);

// On a thread that scans ahead, records go to its sink instead, a list of
// formatted records for the main thread to write with emit_records.  A sink
// that would grow past record_sink_limit hands the file back.
extern constinit thread_local std::string* record_sink;
constexpr size_t record_sink_limit = 256 * 1024;

// Writes records formatted on another thread, as emit_record would have
// written them one by one.
void emit_records(const std::string& records);

// When appending to a file whose last line has no line end, the first record
// of the run supplies it, so that the record starts a line of its own.
void supply_line_end_before_first_record();
