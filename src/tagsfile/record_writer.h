// The tags file's record formats, the sink every record is handed to, and
// the writer of the tags file, the sink of records written in order.
#pragma once

#include <cstddef>
#include <cstdlib>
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
// thread writes to the tags file later.  Each kind of sink hands its three
// operations to the constructor, as plain function pointers: an object with
// virtual functions fails the sanitizer build under a limit of a handful of
// file descriptors (docs/performance.md, "Notes kept out of the code").
class RecordSink {
public:
    // Called before each record is formatted: where an interrupt stops the
    // run (or hands the file back).
    void safe_point() { operations.safe_point(*this); }
    // Takes one formatted record, its line end included.
    void take(const char* record, size_t len) { operations.take(*this, record, len); }
    // A record that cannot be formatted, for want of memory (ENOMEM) or
    // for a bad format (EINVAL).  Does not return.
    [[noreturn]] void cannot_format(int error)
    {
        operations.cannot_format(*this, error);
        abort();  // the operation does not return
    }

protected:
    struct Operations {
        void (*safe_point)(RecordSink& sink);
        void (*take)(RecordSink& sink, const char* record, size_t len);
        void (*cannot_format)(RecordSink& sink, int error);
    };
    explicit RecordSink(const Operations& operations) : operations(operations) {}
    RecordSink(const RecordSink&) = delete;
    RecordSink& operator=(const RecordSink&) = delete;
    ~RecordSink() = default;

private:
    const Operations& operations;
};

// Formats one record and hands it to the sink.
[[gnu::format(printf, 2, 3)]] void emit_record(RecordSink& sink, const char* format, ...);

// The open tags file, for reading and writing, owned by the run driver,
// and the sink of the records written to it.  A failed write prints the
// write message for "tags" and takes the abort path.
class TagsFileWriter final : public RecordSink {
public:
    TextFile file;

    TagsFileWriter();

    // Writes one formatted record.
    void write(const char* record, size_t len);

    // Writes records formatted on another thread, their line ends already
    // as they stand in the file (text_append_as_written), as emit_record
    // would have written them one by one.
    void take_records(const std::string& records);

    // When appending to a file whose last line has no line end, the first
    // record of the run supplies it, so that the record starts a line of
    // its own.
    void supply_line_end_before_first_record() { line_end_owed = true; }

private:
    void write_owed_line_end();

    static const Operations operations;
    bool line_end_owed = false;
};
