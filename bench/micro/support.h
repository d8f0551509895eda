// Helpers of the microbenchmarks: sample files, a scratch directory to
// scan in, the tags file opened as the run driver opens it, and console
// output kept out of the benchmark's report.
#pragma once

#include <string>
#include <vector>

#include "scan/scan_context.h"
#include "tagsfile/record_writer.h"

// The bytes of a sample file made by the corpus generator at build time.
std::string read_sample(const char* name);

// The sample's lines as one read of the tool takes them: carriage returns
// dropped, line feed removed, at most 999 characters, empty lines left out.
std::vector<std::string> sample_lines(const std::string& text);

void write_whole_file(const char* name, const std::string& text);

// The main thread's scan state, its buffers allocated once for the process
// with C/C++ parsing on.
ScanThreadState& scan_state();

// The tags file the benchmarks write, and the creation of "tags" in the
// current directory as that file; exits on failure.
TagsFileWriter& tags_out();
void open_tags_out();

// A fresh directory that is the current one while the object lives.
struct ScratchDir {
    std::string path;
    std::string saved_cwd;
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
};

// Standard output goes to /dev/null while the object lives, so that the
// tool's progress lines do not mix with the benchmark's report.
struct QuietStdout {
    int saved_fd = -1;
    QuietStdout();
    ~QuietStdout();
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;
};
