// emit_record: one formatted record handed to its sink; and the tags file's
// writer, which writes each one to the buffered tags stream.
#include "tagsfile/record_writer.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include "control/abort.h"
#include "tagsfile/file_names.h"

// Formats into a stack buffer first; vsnprintf returns the full length even when it cuts the text
// short, so only a longer record costs an allocation and a second pass.
void emit_record(RecordSink& sink, const char* format, ...)
{
    sink.safe_point();
    char small[2048];
    va_list args;
    va_start(args, format);
    int len = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (len < 0) sink.cannot_format(EINVAL);

    // The terminating NUL needs a byte too: 2047 characters fit, 2048 take the path below.
    if (static_cast<size_t>(len) < sizeof small) {
        sink.take(small, static_cast<size_t>(len));
        return;
    }
    // A record made from a long source line or a long file name.
    std::string large;
    try {
        large.assign(static_cast<size_t>(len) + 1, '\0');
    } catch (const std::bad_alloc&) {
        sink.cannot_format(ENOMEM);
    }
    // The first vsnprintf used up args, so the list must be started afresh.
    va_start(args, format);
    vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    sink.take(large.data(), static_cast<size_t>(len));
}

namespace {

TagsFileWriter& writer(RecordSink& sink)
{
    // The downcast holds because only TagsFileWriter's constructor passes the operations that call
    // this.
    return static_cast<TagsFileWriter&>(sink);
}

}  // namespace

const RecordSink::Operations TagsFileWriter::operations = {
    [](RecordSink&) { abort_if_interrupted(); },
    [](RecordSink& sink, const char* record, size_t len) { writer(sink).write(record, len); },
    [](RecordSink&, int error) {
        if (error == ENOMEM) fatal_memory();
        fatal_write(tags_file_name, error);
    },
};

TagsFileWriter::TagsFileWriter() : RecordSink(operations) {}

void TagsFileWriter::write_owed_line_end()
{
    if (!line_end_owed) return;
    line_end_owed = false;
    if (!text_write(file, "\n", 1)) fatal_write(tags_file_name, errno);
}

void TagsFileWriter::write(const char* record, size_t len)
{
    write_owed_line_end();
    if (!text_write(file, record, len)) fatal_write(tags_file_name, errno);
}

void TagsFileWriter::take_records(const std::string& records)
{
    // Checked once for the whole batch, where emit_record checks before each record.
    abort_if_interrupted();
    // Returning here leaves an owed line end owed, so an empty batch adds nothing to the file.
    if (records.empty()) return;
    write_owed_line_end();
    if (!text_write_as_is(file, records.data(), records.size())) fatal_write(tags_file_name, errno);
}
