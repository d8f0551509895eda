// Files of the tests: fresh temporary directories, whole files written and
// read as bytes, and the tool's output with its elapsed time masked.  The
// same on every system the tests run on.
#pragma once

#include <optional>
#include <string>

// A fresh temporary directory, removed with its contents on destruction.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string file(const std::string& name) const { return path + "/" + name; }
};

void write_file(const std::string& path, const std::string& bytes);
std::optional<std::string> read_file(const std::string& path);
bool path_exists(const std::string& path);

// Replaces the elapsed time of the summary ("in 1.23 Seconds") by "in X.XX".
std::string mask_elapsed(const std::string& output);
