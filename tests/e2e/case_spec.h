// One end-to-end case as it is stored in its directory under tests/cases.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "process.h"

struct CaseSpec {
    std::string name;                       // the directory's name
    std::string dir;                        // the directory's path
    std::vector<std::string> args;          // from "args", one per line
    std::vector<std::string> env_added;     // from "env", KEY=VALUE
    InputKind input = InputKind::pipe;      // "options": stdin: closed
    std::string key;                        // from "key", piped to the tool
    std::vector<ResourceLimit> limits;      // from "limits", e.g. NOFILE 4
    std::string expected_stdout;
    int expected_exit = 0;
    std::optional<std::string> expected_tags;  // absent when "no-tags" is given
    std::optional<std::string> expected_temp;  // "expect-temp": tags.$$$ left with these bytes
    bool has_setup = false;
    std::vector<std::string> problems;      // what is wrong with the case itself
};

// Every case directory under cases_dir, in name order.
std::vector<std::string> list_case_names(const std::string& cases_dir);

CaseSpec load_case(const std::string& cases_dir, const std::string& name);

// Copies the case's files/ tree into dest, symbolic links as links.
void copy_case_files(const CaseSpec& spec, const std::string& dest);

// Runs the case's setup script in dest; returns an empty string on success,
// otherwise what went wrong.
std::string run_case_setup(const CaseSpec& spec, const std::string& dest);
