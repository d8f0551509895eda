// State shared by the scan and the run driver: the line buffers, the C/C++
// switch and the count of source files opened.
#pragma once

#include <cstddef>
#include <cstdint>

// Each buffer holds one line read plus its NUL, and a little room.
constexpr size_t scan_buffer_size = 1001;
// One read takes at most this many characters.
constexpr size_t line_read_limit = 999;

struct ScanBuffers {
    char* line_buf = nullptr;       // every line read
    char* c_scan_buf = nullptr;     // the line the C/C++ detector walks
    char* c_pattern_buf = nullptr;  // the pattern of the C/C++ record being written
};

// Each thread that scans has buffers of its own.
extern constinit thread_local ScanBuffers scan_buffers;

// On at program start; each NOC option toggles it.
extern bool c_parsing_enabled;

// Source files opened in the run.
extern int64_t files_processed;

// Allocates line_buf, c_scan_buf and, with C/C++ parsing on, c_pattern_buf.
// A failed allocation takes the memory message and the abort path.
void allocate_scan_buffers();
// Frees this thread's buffers.
void free_scan_buffers();
