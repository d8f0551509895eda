// Lines with a CR that the reader drops, copied as the reader reads them.
#include "scan/plain_cr_lines.h"

#include <algorithm>
#include <cstring>

#include "scan/scan_context.h"
#include "scan/vocabulary.h"

namespace {

// The line feed that ends the line at text within one line read, or nullptr.
const char* line_feed_of(const char* text, size_t len)
{
    return static_cast<const char*>(memchr(text, '\n', std::min(len, line_read_limit)));
}

}  // namespace

bool line_holds_lone_cr(const char* text, size_t len)
{
    const char* end = line_feed_of(text, len);
    if (!end) return false;
    for (const char* cr = text; (cr = static_cast<const char*>(memchr(cr, '\r', static_cast<size_t>(end - cr))));
         ++cr)
        if (cr[1] != '\n') return true;
    return false;
}

size_t copy_lines_without_crs(const char* text, size_t len, char* out, size_t room, size_t& kept)
{
    size_t raw = 0;
    kept = 0;
    while (raw < len) {
        const char* line = text + raw;
        const char* end = line_feed_of(line, len - raw);
        if (!end) break;
        size_t line_len = static_cast<size_t>(end - line) + 1;
        // The line's copy is no longer than the line.
        if (kept + line_len > room || memchr(line, '\0', line_len) || memchr(line, text_end_byte, line_len)) break;
        for (size_t i = 0; i < line_len; ++i)
            if (line[i] != '\r') out[kept++] = line[i];
        raw += line_len;
    }
    return raw;
}

size_t raw_bytes_of_kept(const char* text, size_t kept)
{
    size_t raw = 0;
    for (size_t seen = 0; seen < kept; ++raw)
        if (text[raw] != '\r') ++seen;
    return raw;
}
