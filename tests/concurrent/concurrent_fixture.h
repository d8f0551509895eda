// Shared pieces of the tests of runs that meet: a project of real size, the
// directory lock held by the test as another run would hold it, and the
// output of one run with the line of a run that waited.
#pragma once

#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "console_text.h"
#include "held_lock.h"
#include "process.h"

namespace concurrent_fixture {

// The tool (or its fault-injection build when seam settings are given) in
// dir, with a clean environment and its input from a pipe holding key.
inline ProcessSpec tool_in(const TempDir& dir, std::vector<std::string> args = {}, std::string key = "",
                           std::vector<std::string> seams = {})
{
    ProcessSpec spec;
    spec.program = seams.empty() ? tool_path() : seam_tool_path();
    spec.args = std::move(args);
    spec.cwd = dir.path;
    spec.env = clean_environment();
    spec.env.insert(spec.env.end(), seams.begin(), seams.end());
    spec.input_bytes = std::move(key);
    return spec;
}

// files sources of every kind the default specs take, with three or four
// definitions each and enough text that a run takes a while.
inline void write_project(const TempDir& dir, int files)
{
    static const char* const kinds[] = {"prg", "c", "bas", "asm"};
    std::string filler(60, 'x');
    for (int i = 0; i < files; ++i) {
        char name[32];
        const char* kind = kinds[i % 4];
        snprintf(name, sizeof name, "m%03d.%s", i, kind);
        std::string text;
        for (int d = 0; d < 3 + i % 2; ++d) {
            std::string tag = "Def" + std::to_string(i) + "_" + std::to_string(d);
            if (kind == std::string("prg")) text += "FUNCTION " + tag + "()\n";
            else if (kind == std::string("c")) text += "int " + tag + "(void)\n{\n    return 0;\n}\n";
            else if (kind == std::string("bas")) text += "SUB " + tag + "\n";
            else text += tag + " PROC NEAR\n";
            for (int line = 0; line < 20; ++line) text += "* " + filler + "\n";
        }
        write_file(dir.file(name), text);
    }
}

// What a run prints when it waited for another: the waiting line right
// after the banner, then the same as alone.
inline std::string after_waiting(const std::string& alone)
{
    const std::string& banner = console_text::banner;
    if (alone.compare(0, banner.size(), banner) != 0) return "(no banner in: " + alone + ")";
    return banner + console_text::waiting + alone.substr(banner.size());
}

}  // namespace concurrent_fixture
