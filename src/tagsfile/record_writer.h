// The tags file's record formats, the sink every record is handed to, and
// the writer of the tags file, the sink of records written in order.
#pragma once

#include <cstddef>
#include <string>

#include "platform/text_file.h"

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

// Where formatted records go: the tags file itself, or a list that another
// thread writes to the tags file later.
class RecordSink {
public:
    // Called before each record is formatted: where an interrupt stops the
    // run (or hands the file back).
    virtual void safe_point() = 0;
    // Takes one formatted record, its line end included.
    virtual void take(const char* record, size_t len) = 0;
    // A record that cannot be formatted, for want of memory (ENOMEM) or
    // for a bad format (EINVAL).
    [[noreturn]] virtual void cannot_format(int error) = 0;

protected:
    ~RecordSink() = default;
};

// Formats one record and hands it to the sink.
[[gnu::format(printf, 2, 3)]] void emit_record(RecordSink& sink, const char* format, ...);

// The open tags file, for reading and writing, owned by the run driver,
// and the sink of the records written to it.  A failed write prints the
// write message for "tags" and takes the abort path.
class TagsFileWriter final : public RecordSink {
public:
    TextFile file;

    void safe_point() override;
    void take(const char* record, size_t len) override;
    [[noreturn]] void cannot_format(int error) override;

    // Writes records formatted on another thread, as emit_record would have
    // written them one by one.
    void take_records(const std::string& records);

    // When appending to a file whose last line has no line end, the first
    // record of the run supplies it, so that the record starts a line of
    // its own.
    void supply_line_end_before_first_record() { line_end_owed = true; }

private:
    bool line_end_owed = false;
};
