// Helpers shared by the fuzz targets: a scratch directory, whole files,
// standard output captured in a file, the stored lines of a tags file and
// the report of a broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Creates a fresh temporary directory and makes it the current directory;
// it is removed when the process exits normally.
void enter_scratch_directory();

void write_whole_file(const char* name, const uint8_t* data, size_t size);
void write_whole_file(const char* name, const std::string& bytes);

// The bytes of a file; a missing file is a broken invariant.
std::string read_whole_file(const char* name);

bool file_present(const char* name);

// From the first call on, standard output goes to a file.  begin empties
// it; end returns what was printed since begin.
void console_capture_begin();
std::string console_capture_end();

// Prints what broke, with the bytes shown visibly, and aborts so that the
// fuzzer keeps the input.
[[noreturn]] void invariant_failed(const char* what, const std::string& detail);

// The lines of a tags file as stored: each one ends in CR LF, and no other
// CR or LF may occur.  Returns the lines without their line ends.
std::vector<std::string> stored_lines(const std::string& bytes);

// Bytes with TAB, CR, LF, NUL and every byte outside printable ASCII shown
// as escapes, for messages.
std::string visible(const std::string& bytes);
