// emit_record: one formatted write per record to the buffered tags stream.
#include "tagsfile/record_writer.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>

#include "driver/abort.h"

TextFile tags_out;

namespace {

bool line_end_owed = false;

void write_or_abort(const char* text, size_t len)
{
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

    if (line_end_owed) {
        line_end_owed = false;
        write_or_abort("\n", 1);
    }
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
