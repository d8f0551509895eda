// Reads a case directory: its input tree, arguments, environment, key and
// the expected console output, exit status and tags file.
#include "case_spec.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The resource names a "limits" line may use.
const std::map<std::string, int> limit_names = {
    {"NOFILE", RLIMIT_NOFILE},
    {"FSIZE", RLIMIT_FSIZE},
    {"AS", RLIMIT_AS},
    {"DATA", RLIMIT_DATA},
};

// Lines of a file without their line feeds; a last line feed ends the last
// line and does not start an empty one.
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\n\nb" gives "a", "" and "b". Without a last line feed, end becomes the text's size, so
    // start passes it and the loop ends.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Takes lines such as "NOFILE 16". One that cannot be read is added to the problems and the rest
// are still read, so a single load reports them all.
void read_limits(CaseSpec& spec, const std::string& text)
{
    for (const std::string& line : split_lines(text)) {
        if (line.empty()) continue;
        size_t blank = line.find(' ');
        std::string name = line.substr(0, blank);
        auto found = limit_names.find(name);
        // With no blank, name is the whole line and may well be found, so blank needs its own
        // test; blank + 1 below relies on it.
        if (found == limit_names.end() || blank == std::string::npos) {
            spec.problems.push_back("limits: cannot read \"" + line + "\"");
            continue;
        }
        rlim_t value = std::strtoull(line.c_str() + blank + 1, nullptr, 10);
        spec.limits.push_back({found->second, value});
    }
}

void read_options(CaseSpec& spec, const std::string& text)
{
    for (const std::string& line : split_lines(text)) {
        if (line.empty()) continue;
        if (line == "stdin: closed")
            spec.input = InputKind::closed;
        else if (line.rfind("posix only: ", 0) == 0 || line.rfind("links under Wine: ", 0) == 0)
            ;  // read by the build, which labels the case: no part of the run
        else
            spec.problems.push_back("options: unknown option \"" + line + "\"");
    }
}

// Missing files are recorded as problems instead of ending the load; the values filled in for them
// only keep the spec complete.
void read_expectations(CaseSpec& spec)
{
    std::optional<std::string> out = read_file(spec.dir + "/stdout");
    std::optional<std::string> exit_text = read_file(spec.dir + "/exit");
    if (!out) spec.problems.push_back("no expected \"stdout\"");
    if (!exit_text) spec.problems.push_back("no expected \"exit\"");
    spec.expected_stdout = out.value_or("");
    spec.expected_exit = std::atoi(exit_text.value_or("-1").c_str());
    spec.expected_tags = read_file(spec.dir + "/tags");
    bool no_tags = path_exists(spec.dir + "/no-tags");
    // Equal means both files are there or neither is: a case must say outright that no tags file
    // is expected.
    if (spec.expected_tags.has_value() == no_tags)
        spec.problems.push_back("exactly one of \"tags\" and \"no-tags\" must be given");
    spec.expected_temp = read_file(spec.dir + "/expect-temp");
}

// Within single quotes the shell takes everything literally except the quote itself, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace

std::vector<std::string> list_case_names(const std::string& cases_dir)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an empty list instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(cases_dir, error))
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting keeps the order of the cases stable.
    std::sort(names.begin(), names.end());
    return names;
}

// An absent optional file leaves its field at the default. Callers must look at problems before
// they use the spec.
CaseSpec load_case(const std::string& cases_dir, const std::string& name)
{
    CaseSpec spec;
    spec.name = name;
    spec.dir = cases_dir + "/" + name;
    // Empty lines are kept, so a blank line in "args" passes an empty argument.
    if (std::optional<std::string> args = read_file(spec.dir + "/args")) spec.args = split_lines(*args);
    if (std::optional<std::string> env = read_file(spec.dir + "/env")) spec.env_added = split_lines(*env);
    // Taken byte for byte: a line feed at the end of the file is part of the input.
    if (std::optional<std::string> key = read_file(spec.dir + "/key")) spec.key = *key;
    if (std::optional<std::string> limits = read_file(spec.dir + "/limits")) read_limits(spec, *limits);
    if (std::optional<std::string> options = read_file(spec.dir + "/options")) read_options(spec, *options);
    // Must follow read_options, which sets the input kind.
    if (spec.input == InputKind::closed && !spec.key.empty())
        spec.problems.push_back("\"key\" cannot be given with stdin: closed");
    spec.has_setup = path_exists(spec.dir + "/setup");
    read_expectations(spec);
    return spec;
}

void copy_case_files(const CaseSpec& spec, const std::string& dest)
{
    fs::path files = spec.dir + "/files";
    if (!fs::exists(files)) return;
    // Links are copied as links; following them would put copies of their targets in the tree.
    fs::copy(files, dest, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// Returns an empty string on success, otherwise a message. The command changes to dest first, so
// spec.dir has to be absolute for the script to be found.
std::string run_case_setup(const CaseSpec& spec, const std::string& dest)
{
    std::string script = spec.dir + "/setup";
    struct stat info;
    bool executable = stat(script.c_str(), &info) == 0 && (info.st_mode & S_IXUSR);
    // A checkout that lost the executable bit still runs the script.
    std::string command = "cd " + shell_quote(dest) + " && CASE_DIR=" + shell_quote(spec.dir) + " " +
                          (executable ? "" : "/bin/sh ") + shell_quote(script);
    int status = std::system(command.c_str());
    if (status == -1) return "setup could not be started";
    // system() gives a wait status, not an exit code: a script ending with exit 3 reports 3, and a
    // shell ended by a signal reports -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "setup failed with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return "";
}
