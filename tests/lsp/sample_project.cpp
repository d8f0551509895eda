// The sample project of the server tests.
#include "sample_project.h"

#include <filesystem>
#include <sstream>

SampleProject::SampleProject()
{
    root = temp.path + "/project";
    // The tests get a copy, so they can change files and run the tool without touching the sample
    // itself. The copy creates root, and has to come before the tool runs there.
    std::filesystem::copy(BRAMBLEX_LSP_SAMPLE_DIR, root, std::filesystem::copy_options::recursive);
    run_tool();
}

bool run_tool_in(const std::string& folder, const std::vector<std::string>& args)
{
    ProcessSpec spec;
    spec.program = tool_path();
    spec.args = args;
    spec.cwd = folder;
    spec.env = clean_environment();
    ProcessResult result = run_process(spec);
    // Both are needed: a run that exits with 0 but leaves no tags file in the folder counts as
    // failed.
    return result.exit_code == 0 && path_exists(folder + "/tags");
}

bool SampleProject::run_tool(const std::vector<std::string>& args) const
{
    return run_tool_in(root, args);
}

std::string SampleProject::landing(const json& location) const
{
    std::string uri = location.at("uri").get<std::string>();
    std::string prefix = file_uri(root) + "/";
    // A uri outside the project is kept whole, so a wrong landing shows in full.
    std::string name = uri.compare(0, prefix.size(), prefix) == 0 ? uri.substr(prefix.size()) : uri;
    return name + ":" + std::to_string(location.at("range").at("start").at("line").get<int>() + 1);
}

json SampleProject::position_of(const std::string& name, const std::string& text, int offset) const
{
    // Searches line by line, so text must lie within one line. The column is a byte offset.
    std::istringstream lines(read_file(file(name)).value_or(""));
    std::string line;
    for (int number = 0; std::getline(lines, line); ++number) {
        size_t at = line.find(text);
        if (at != std::string::npos) return at_position(file(name), number, static_cast<int>(at) + offset);
    }
    return at_position(file(name), 9999, 0);
}

std::vector<std::string> landings(const SampleProject& project, const json& response)
{
    std::vector<std::string> out;
    if (!response.contains("result") || !response["result"].is_array()) {
        // One entry with the whole answer makes the caller's comparison fail and show it.
        out.push_back("no result: " + response.dump());
        return out;
    }
    for (const json& location : response["result"]) out.push_back(project.landing(location));
    return out;
}
