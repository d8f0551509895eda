// The scan's shared buffers and counters.
#include "scan/scan_state.h"

#include <cstdlib>
#include <cstring>

#include "driver/abort.h"
#include "platform/memory.h"

constinit thread_local ScanBuffers scan_buffers;
bool c_parsing_enabled = true;
int64_t files_processed = 0;

namespace {

char* allocate_line_buffer()
{
    char* buffer = static_cast<char*>(site_alloc(AllocSite::scan_buffer, scan_buffer_size));
    if (!buffer) fatal_memory();
    // Wholly cleared: the tokeniser may load bytes past a line's NUL.
    memset(buffer, 0, scan_buffer_size);
    return buffer;
}

}  // namespace

void allocate_scan_buffers()
{
    scan_buffers.line_buf = allocate_line_buffer();
    scan_buffers.c_scan_buf = allocate_line_buffer();
    if (c_parsing_enabled) scan_buffers.c_pattern_buf = allocate_line_buffer();
}

void free_scan_buffers()
{
    free(scan_buffers.line_buf);
    free(scan_buffers.c_scan_buf);
    free(scan_buffers.c_pattern_buf);
    scan_buffers = ScanBuffers{};
}
