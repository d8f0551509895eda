// A copy of the sample project in a fresh temporary directory, with the
// tags file the real tool makes for it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "lsp_client.h"
#include "process.h"

struct SampleProject {
    TempDir temp;
    std::string root;  // the project's folder
    SampleProject();
    std::string file(const std::string& name) const { return root + "/" + name; }
    // Runs bramblex in the project folder; false when it fails.
    bool run_tool(const std::vector<std::string>& args = {}) const;
    // "file:line" (1-based) of a location, the file relative to the root.
    std::string landing(const json& location) const;
    // The position of the first occurrence of text in the file, plus offset
    // characters.
    json position_of(const std::string& name, const std::string& text, int offset = 0) const;
};

// Runs bramblex in a folder; false when it fails.
bool run_tool_in(const std::string& folder, const std::vector<std::string>& args = {});

// Where each location of a definition answer lands, in order.
std::vector<std::string> landings(const SampleProject& project, const json& response);
