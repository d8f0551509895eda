// Lines with a CR that the reader drops, copied as the reader reads them.
#include "scan/plain_cr_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "scan/line_masks.h"
#include "scan/mask_bits.h"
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

#if BRAMBLEX_LINE_MASKS

namespace {

// Copies the count bytes at from to out, every CR (the bits of crs) left
// out, and returns how many it wrote: each run of bytes between two CRs is
// copied in vectors of cr_copy_slack bytes, the next run written over what
// the last vector brought past it.
//   from   x \r y z \r \n       crs . 1 . . 1 .
//   runs   [x] [y z] [\n]       out x y z \n
[[gnu::target("avx2,bmi,bmi2"), gnu::always_inline]] inline size_t copy_without(const char* from, size_t count,
                                                                          uint64_t crs, char* out)
{
    crs &= bits_below(static_cast<int>(count));
    if (!crs) {
        memcpy(out, from, count);
        return count;
    }
    size_t written = 0;
    int start = 0;
    for (;;) {
        int end = crs ? lowest_index(crs) : static_cast<int>(count);
        for (int at = start; at < end; at += static_cast<int>(cr_copy_slack))
            memcpy(out + written + (at - start), from + at, cr_copy_slack);
        written += static_cast<size_t>(end - start);
        if (!crs) return written;
        start = end + 1;
        crs = without_lowest_bit(crs);
    }
}

}  // namespace

// Window by window: the bytes up to the first NUL or Ctrl-Z, or up to the
// byte where the line open at the window's start reaches one line read, are
// copied without their CRs, and what was copied is kept up to the last line
// feed among them.
//   text       x \r y \n a \0 b \n
//   out        x  y \n a            (kept 3: the NUL's line is left out)
[[gnu::target("avx2,bmi,bmi2")]] size_t copy_lines_without_crs(const char* text, size_t len, char* out, size_t room,
                                                          size_t& kept)
{
    size_t line_start = 0;
    size_t written = 0;
    kept = 0;
    size_t n = std::min(len, room);
    for (size_t pos = 0; pos < n; pos += window_bytes) {
        CrLineMasks m = classify_cr_lines(text + pos);
        size_t stop = std::min<size_t>(n - pos, window_bytes);
        if (m.text_end) stop = std::min<size_t>(stop, static_cast<size_t>(lowest_index(m.text_end)));
        // The line open at the window's start is cut where it reaches one
        // line read without its line feed; a line that starts in the window
        // cannot reach that in it.
        size_t limit = line_start + line_read_limit - 1;
        uint64_t ends = m.line_end & bits_below(static_cast<int>(stop));
        size_t first_end = ends ? pos + static_cast<size_t>(lowest_index(ends)) : pos + stop;
        if (limit < first_end) stop = limit - pos;
        ends &= bits_below(static_cast<int>(stop));
        size_t before = written;
        written += copy_without(text + pos, stop, m.cr, out + written);
        if (ends) {
            int last = 63 - __builtin_clzll(ends);
            line_start = pos + static_cast<size_t>(last) + 1;
            kept = before + static_cast<size_t>(last + 1 - count_bits(m.cr & bits_below(last + 1)));
        }
        if (stop < window_bytes) break;
    }
    return line_start;
}

// Window by window, counting the bytes that are no CR; in the window where
// the count reaches kept, the kept-th such byte is found by dropping the
// ones before it.
[[gnu::target("avx2,bmi,bmi2")]] size_t raw_bytes_of_kept(const char* text, size_t kept)
{
    size_t seen = 0;
    for (size_t pos = 0;; pos += window_bytes) {
        if (seen == kept) return pos;
        uint64_t bytes = ~classify_cr_lines(text + pos).cr;
        size_t here = static_cast<size_t>(count_bits(bytes));
        if (seen + here >= kept) {
            for (size_t drop = kept - seen - 1; drop > 0; --drop) bytes = without_lowest_bit(bytes);
            return pos + static_cast<size_t>(lowest_index(bytes)) + 1;
        }
        seen += here;
    }
}

#endif
