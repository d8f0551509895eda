// What a file is, by name or by descriptor: its identity, size and the
// time of its last change, so that a reader can tell a file rewritten or
// replaced since it last looked.
#pragma once

#include <cstdint>

#include "platform/file_identity.h"

struct FileStatus {
    FileIdentity identity;
    int64_t size = 0;
    int64_t modified_ns = 0;  // nanoseconds since the system's epoch
    bool regular = false;     // a regular file (not a directory, a pipe, a device)
};

// False when the file cannot be looked at (missing among others); a link
// is followed.
bool file_status(const char* name, FileStatus& status);
bool descriptor_status(int fd, FileStatus& status);
