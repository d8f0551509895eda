// Runs the tool once in a fresh directory of given files and builds the
// console output and tags file that a run is expected to give.
#pragma once

#include <string>
#include <vector>

#include "process.h"

struct HostileFile {
    std::string name;
    std::string bytes;
};

struct HostileRun {
    std::vector<HostileFile> files;
    std::vector<std::string> args;
    std::vector<std::string> env_added;  // KEY=VALUE, on top of a clean environment
    InputKind input = InputKind::closed;
    std::string key;                     // the bytes piped in, for InputKind::pipe
    std::vector<ResourceLimit> limits;   // SIGXFSZ keeps its default action
    std::string io_seam;                 // IO_SEAM_...=value (support/io_seams.cpp), if any
    int timeout_ms = 600000;             // large inputs take long under valgrind
};

// Writes the files into dir, runs the tool there and masks the elapsed time.
ProcessResult run_hostile(const TempDir& dir, const HostileRun& run);

// Runs the tool in dir, its "tags" removed first, with no input, its
// address space limited to limit bytes and, if asked, held to one
// processor; masks the elapsed time.
ProcessResult run_address_limited(const TempDir& dir, rlim_t limit, bool one_processor = false);

// The banner every run prints first.
extern const std::string banner;
extern const std::string creating;
extern const std::string question;  // with the line end printed after the key
extern const std::string sorting;
extern const std::string abort_message;
// The abort message of a run that leaves a "tags" where it was.
extern const std::string kept_message;

std::string progress(const std::string& file_name);

// The summary with its elapsed time masked.
std::string summary(int files, int tags);

// The output of a run that creates "tags" from one file per file spec, in order,
// and writes tags records.
std::string creating_run_output(const std::vector<std::string>& file_names, int tags);

// Records as stored: each followed by CR LF.
std::string stored(const std::vector<std::string>& records);

// Bytes drawn with a fixed seed from every byte value that is not excluded.
std::string random_bytes(size_t count, const std::string& excluded, unsigned seed);
