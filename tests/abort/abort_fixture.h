// Shared pieces of the abort tests: how the tool is started in a fresh
// directory, the sources and tags files they use, and the check that an
// aborted run leaves neither "tags" nor "tags.$$$".
#pragma once

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "console_text.h"
#include "process.h"

namespace abort_fixture {

// The tool (or its fault-injection build when seam settings are given),
// started in dir with a clean environment plus extra_env.
inline ProcessSpec run_in(const TempDir& dir, std::vector<std::string> args,
                          std::vector<std::string> extra_env = {})
{
    ProcessSpec spec;
    spec.program = extra_env.empty() ? tool_path() : seam_tool_path();
    spec.args = std::move(args);
    spec.cwd = dir.path;
    spec.env = clean_environment();
    spec.env.insert(spec.env.end(), extra_env.begin(), extra_env.end());
    return spec;
}

// count keyword definitions named prefix00000, prefix00001, ...
inline std::string procedures(int count, const std::string& prefix)
{
    std::string text;
    char name[32];
    for (int i = 0; i < count; ++i) {
        snprintf(name, sizeof name, "%05d", i);
        text += "PROCEDURE " + prefix + name + "\n";
    }
    return text;
}

// A tags file of count file records, in sorted order, as a run leaves it.
inline std::string old_tags(int count)
{
    std::string text;
    char name[32];
    for (int i = 0; i < count; ++i) {
        snprintf(name, sizeof name, "Old_definition_%05d", i);
        text += std::string(name) + "\told_sources/old.prg\t\r\n";
    }
    return text;
}

inline void expect_nothing_left(const TempDir& dir)
{
    EXPECT_FALSE(path_exists(dir.file("tags"))) << "\"tags\" is still there";
    EXPECT_FALSE(path_exists(dir.file("tags.$$$"))) << "\"tags.$$$\" is still there";
}

}  // namespace abort_fixture
