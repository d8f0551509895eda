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

// One pass over the bytes: each is written and kept unless it is a CR, and
// what was copied of a line is kept once its line feed is.
//   text       x \r y \n a \0 b \n
//   out        x  y \n a            (kept 3: the NUL's line is left out)
size_t copy_lines_without_crs(const char* text, size_t len, char* out, size_t room, size_t& kept)
{
    size_t line_start = 0;
    size_t written = 0;
    kept = 0;
    for (size_t i = 0, n = std::min(len, room); i < n; ++i) {
        char c = text[i];
        if (c == '\0' || c == text_end_byte) break;
        out[written] = c;
        written += c != '\r';
        if (c == '\n') {
            line_start = i + 1;
            kept = written;
        } else if (i + 1 - line_start >= line_read_limit) {
            break;  // its line feed would come after one line read
        }
    }
    return line_start;
}

size_t raw_bytes_of_kept(const char* text, size_t kept)
{
    size_t raw = 0;
    for (size_t seen = 0; seen < kept; ++raw)
        if (text[raw] != '\r') ++seen;
    return raw;
}
