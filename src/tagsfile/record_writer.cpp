// emit_record: one formatted write per record to the buffered tags stream.
#include "tagsfile/record_writer.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include "driver/abort.h"

TextFile tags_out;
constinit thread_local std::string* record_sink = nullptr;

namespace {

bool line_end_owed = false;

void write_or_abort(const char* text, size_t len)
{
    if (record_sink) {
        if (record_sink->size() + len > record_sink_limit) throw FileHandedBack{true};
        record_sink->append(text, len);
        return;
    }
    if (line_end_owed) {
        line_end_owed = false;
        if (!text_write(tags_out, "\n", 1)) fatal_write(tags_file_name, errno);
    }
    if (!text_write(tags_out, text, len)) fatal_write(tags_file_name, errno);
}

}  // namespace

void supply_line_end_before_first_record()
{
    line_end_owed = true;
}

void emit_record(const char* format, ...)
{
    abort_if_interrupted();
    char small[2048];
    va_list args;
    va_start(args, format);
    int len = vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (len < 0) fatal_write(tags_file_name, EINVAL);

    if (static_cast<size_t>(len) < sizeof small) {
        write_or_abort(small, static_cast<size_t>(len));
        return;
    }
    // A record made from a long source line or a long file name.
    std::string large;
    try {
        large.assign(static_cast<size_t>(len) + 1, '\0');
    } catch (const std::bad_alloc&) {
        fatal_memory();
    }
    va_start(args, format);
    vsnprintf(large.data(), large.size(), format, args);
    va_end(args);
    write_or_abort(large.data(), static_cast<size_t>(len));
}

void emit_records(const std::string& records)
{
    abort_if_interrupted();
    if (!records.empty()) write_or_abort(records.data(), records.size());
}
