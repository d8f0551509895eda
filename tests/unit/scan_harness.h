// Runs the real scanner over a few source files in a fresh directory and
// returns what it wrote to the tags file.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "scan/scan_context.h"

struct SourceFile {
    std::string name;  // may hold a directory part, which is created
    std::string text;  // the bytes of the file
    std::string link_to{};  // when set, the file is a symbolic link to it instead
};

struct ScanResult {
    std::string tags;           // the tags file as stored, CR LF line ends
    int64_t records = 0;        // the sum of the records scan_spec counted
    int64_t files_opened = 0;   // the sum of the files it opened
    int64_t files_scanned_ahead = 0;  // of those, the files scanned on a worker
};

// Writes the files into a fresh current directory, creates "tags" as the
// scan's output, calls scan_spec with the settings once per file spec in
// order, and closes "tags".
ScanResult run_scan(const std::vector<SourceFile>& files, const std::vector<std::string>& specs,
                    const ScanSettings& settings);
ScanResult run_scan(const std::vector<SourceFile>& files, const std::vector<std::string>& specs,
                    bool c_parsing);

// Records as stored: each line followed by CR LF.
std::string stored_records(const std::vector<std::string>& records);

// One case of the scanner's table: source files, the file specs scanned in order,
// and the records expected in the tags file, in the order written.
struct ScanCase {
    const char* name;
    std::vector<SourceFile> files;
    std::vector<std::string> records;  // without their line ends
    std::vector<std::string> specs{};  // empty: each file's name, in order
    bool c_parsing = true;
    int64_t files_opened = -1;         // -1: every file once
};

// Runs the case and checks the tags file byte for byte, the count of
// records returned and the count of files opened.
void expect_scan(const ScanCase& c);

void PrintTo(const ScanCase& c, std::ostream* out);

// A string of the bytes of a literal, NUL bytes included.
template <size_t N>
std::string bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}
