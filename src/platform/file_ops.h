// File-system services by name: existence, removal, renaming, error texts.
#pragma once

// True when a file of that name exists (an empty one included).
bool file_exists(const char* name);

// Removes a file; returns false on failure.
bool remove_file(const char* name);

// Renames a file; returns false on failure.
bool rename_file(const char* from, const char* to);

// The standard library's text for an error number.
const char* error_text(int error);

// Opens the null device on each of standard input, output and error that
// is closed, so that no file opened later takes its descriptor (console
// text would then land in that file).
void keep_standard_streams_apart();
