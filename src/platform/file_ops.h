// File-system services by name: existence, removal, renaming, error texts;
// and what a descriptor is open on.
#pragma once

#include <cstdint>

#include "platform/file_identity.h"

// True when a file of that name exists (an empty one included).
bool file_exists(const char* name);

// True when the name itself is there, whatever it is (a link that leads
// nowhere included).
bool name_exists(const char* name);

// The size in bytes of the regular file of that name, or -1 when it is
// missing or anything else.
int64_t regular_file_size(const char* name);

// Removes a file; returns false on failure.
bool remove_file(const char* name);

// Removes whatever a name holds, so that a file can be created there
// afresh: a file, a symbolic or hard link (the name only; what it leads
// to or shares stays), a FIFO, a device node, an empty directory.
// Returns 0 when the name is free, else the error: EISDIR for a directory
// that holds files, which is never emptied.
int remove_leftover(const char* name);

// Creates a file of that name afresh (never through a link or into an
// existing file) and removes it again: whether the file can be made.
// Returns 0 when it could, else the error of the creation.
int try_creating_file(const char* name);

// Gives the regular file name (never followed through a link) the mode of
// the file model, and its owner and group where the process may set them
// (only the group, or neither, otherwise).  Nothing is done when model is
// no regular file; failures leave the file as it was created.
void give_mode_and_owner_of(const char* model, const char* name);

// How many names (hard links) the regular file of that name has, through
// symbolic links; 0 when it is missing or anything else.
uint64_t name_count(const char* name);

// Puts a file of its own in the place of name, whose file other names share:
// a copy of its bytes (none without keep_bytes), with its mode and owner,
// made afresh as temp and renamed over name, so that the other names keep
// the file as it was.  Returns 0, or the error that stopped it, temp then
// removed.
int give_name_a_file_of_its_own(const char* name, const char* temp, bool keep_bytes);

// Renames a file, replacing a file of the new name in one step: at every
// moment the new name holds either the old file or the renamed one.
// Returns false with errno set on failure.
bool rename_file(const char* from, const char* to);

// The standard library's text for an error number.
const char* error_text(int error);

// Opens the null device on each of standard input, output and error that
// is closed, so that no file opened later takes its descriptor (console
// text would then land in that file).
void keep_standard_streams_apart();

// Makes a write past the file-size limit fail with "File too large" like
// any other failed write, instead of ending the process by the signal the
// system sends for it (SIGXFSZ), which would leave a cut file behind.
void report_file_size_limit_as_write_error();

// The identity of the regular file of that name (through links); false
// when it is missing or anything else.
bool name_file_identity(const char* name, FileIdentity& identity);

// The identity of the regular file a descriptor is open on; false when it
// is closed or open on anything else (a terminal, a pipe, a device).
bool descriptor_file_identity(int fd, FileIdentity& identity);
