// Writing a file's data out to the disk before it takes another's place.
#pragma once

#include <cstdint>

// Opens the regular file name and waits until its data is on the disk
// (fsync).  Returns 0 on success, or the error number of the failure.  A
// name that is no regular file, or that cannot be opened, is left to the
// caller's next step to report; a file system that cannot sync (EINVAL)
// counts as success.
int sync_file_to_disk(const char* name);

// Asks the system to start writing length bytes at offset of the open file
// fd to the disk, without waiting for them: the sync that follows then has
// less left to wait for.  Only advice; where the system has no such call it
// does nothing, and a failure to write is left to that sync to report.
void start_writing_to_disk(int fd, int64_t offset, int64_t length);
