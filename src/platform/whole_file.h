// Reading a file whole into a buffer its caller keeps, so that a search
// over many files reuses one block instead of allocating one per file.
#pragma once

#include <cstddef>
#include <string>

// Reads the regular file at path into text, which keeps its capacity from
// one call to the next.  False, with text empty, when the file cannot be
// opened or read, is no regular file (a FIFO or a device is never waited
// on), or holds more than limit bytes.
bool read_whole_file(const std::string& path, std::string& text, size_t limit);
