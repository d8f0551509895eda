// The scan's buffers, a thread's scan state, and the list that keeps the
// records of a file scanned ahead.
#include "scan/scan_context.h"

#include <cstdlib>
#include <cstring>

#include "platform/memory.h"

namespace {

char* allocate_line_buffer()
{
    char* buffer = static_cast<char*>(site_alloc(AllocSite::scan_buffer, scan_buffer_size));
    // Wholly cleared: the tokeniser may load bytes past a line's NUL.
    if (buffer) memset(buffer, 0, scan_buffer_size);
    return buffer;
}

}  // namespace

bool allocate_scan_buffers(ScanBuffers& buffers, bool c_parsing)
{
    if (!(buffers.line_buf = allocate_line_buffer())) return false;
    if (!(buffers.c_scan_buf = allocate_line_buffer())) return false;
    if (c_parsing && !(buffers.c_pattern_buf = allocate_line_buffer())) return false;
    return true;
}

void free_scan_buffers(ScanBuffers& buffers)
{
    free(buffers.line_buf);
    free(buffers.c_scan_buf);
    free(buffers.c_pattern_buf);
    buffers = ScanBuffers{};
}

ScanThreadState::~ScanThreadState()
{
    free_scan_buffers(buffers);
    c_detector_free(detector);
}

void RecordList::stop_point(RecordSink& sink)
{
    hand_back_if_stopped(static_cast<RecordList&>(sink).cancelled);
}

void RecordList::append(RecordSink& sink, const char* record, size_t len)
{
    std::string& records = static_cast<RecordList&>(sink).records;
    if (records.size() + len > record_list_limit) throw FileHandedBack{true};
    text_append_as_written(records, record, len);
}

void RecordList::hand_back(RecordSink&, int)
{
    throw FileHandedBack{};
}

const RecordSink::Operations RecordList::operations = {stop_point, append, hand_back};
