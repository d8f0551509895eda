// Writing a file's data out to the disk before it takes another's place.
#pragma once

// Opens the regular file name and waits until its data is on the disk
// (fsync).  Returns 0 on success, or the error number of the failure.  A
// name that is no regular file, or that cannot be opened, is left to the
// caller's next step to report; a file system that cannot sync (EINVAL)
// counts as success.
int sync_file_to_disk(const char* name);
