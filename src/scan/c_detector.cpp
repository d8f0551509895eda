// C/C++ definition detector over the characters ( { } ; #.
#include "scan/c_detector.h"

#include <cstdlib>
#include <cstring>

#include "platform/memory.h"
#include "scan/char_tests.h"
#include "scan/scan_context.h"
#include "scan/source_search.h"
#include "scan/vocabulary.h"
#include "tagsfile/record_writer.h"

namespace {

int16_t add_depth(int16_t depth, int delta)
{
    // A 16-bit counter that wraps like the one it models.
    return static_cast<int16_t>(static_cast<uint16_t>(depth + delta));
}

// Each half is allocated until it is had: a worker whose allocation of the
// pattern's half failed keeps its state, name's half and all, for its next
// file.
void ensure_pending_storage(const ScanContext& context, CDetectorState& state)
{
    if (!state.pending_name) state.pending_name = static_cast<char*>(site_alloc(AllocSite::pending, scan_buffer_size));
    if (!state.pending_name) context.out_of_memory();
    if (!state.pending_pattern)
        state.pending_pattern = static_cast<char*>(site_alloc(AllocSite::pending, scan_buffer_size));
    if (!state.pending_pattern) context.out_of_memory();
}

// The run of identifier characters that ends right before paren.
void take_pending_name(const ScanContext& context, const char* line, size_t line_len, const char* paren)
{
    CDetectorState& state = context.detector;
    const char* start = paren;
    while (start > line && is_ident_char(start[-1])) --start;
    if (start == paren) return;  // no name: a later '(' may still start one
    ensure_pending_storage(context, state);
    size_t len = static_cast<size_t>(paren - start);
    memcpy(state.pending_name, start, len);
    state.pending_name[len] = '\0';
    // The line is kept as it is; most pending names are discarded by a ';'
    // or '#', so the pattern is made from it only when a record is written.
    memcpy(state.pending_pattern, line, line_len + 1);
    state.pending = true;
}

bool is_pattern_masked(char c)
{
    return c == '*' || c == '[' || c == ']' || c == '{' || c == '}';
}

bool is_pattern_trimmed(char c)
{
    return c == ' ' || c == '\t' || c == '?';
}

}  // namespace

void make_c_pattern(const char* line, char* out)
{
    size_t len = strlen(line);
    for (size_t i = 0; i < len; ++i) out[i] = is_pattern_masked(line[i]) ? '?' : line[i];
    while (len > 1 && is_pattern_trimmed(out[len - 1])) --len;
    out[len] = '\0';
}

void c_detector_reset(CDetectorState& state)
{
    state.brace_depth = 0;
    state.pending = false;
}

void c_detector_free(CDetectorState& state)
{
    free(state.pending_name);
    free(state.pending_pattern);
    state = CDetectorState{};
}

int c_detector_scan_line(ScanContext& context, const char* file_name, const char* line, size_t len)
{
    CDetectorState& state = context.detector;
    const char* end = line + len;
    int written = 0;
    const char* p = line;
    // Inside a body with nothing pending only the braces count: '(' starts
    // no name there and ';' or '#' have nothing to discard.
    while (state.brace_depth != 0 && !state.pending) {
        p = find_brace(p, static_cast<size_t>(end - p));
        if (!p) return 0;
        state.brace_depth = add_depth(state.brace_depth, *p == open_brace ? 1 : -1);
        ++p;
    }
    for (; (p = find_c_detector_char(p, static_cast<size_t>(end - p))); ++p) {
        switch (*p) {
        case open_paren:
            if (state.brace_depth == 0 && !state.pending) take_pending_name(context, line, len, p);
            break;
        case open_brace:
            if (state.brace_depth == 0 && state.pending) {
                char* pattern = context.buffers.c_pattern_buf;
                make_c_pattern(state.pending_pattern, pattern);
                emit_record(context.records, c_record_format, state.pending_name, file_name, pattern);
                ++written;
                state.pending = false;
            }
            state.brace_depth = add_depth(state.brace_depth, 1);
            break;
        case close_brace:
            state.brace_depth = add_depth(state.brace_depth, -1);
            break;
        default:  // ';' and '#'
            state.pending = false;
            break;
        }
    }
    return written;
}
