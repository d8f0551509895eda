// Running the tool on hostile input, and the output expected of a run.
#include "hostile_run.h"

#include <cstdio>
#include <random>

// Tests place their sources in a temporary directory, start the tool there as a child process and
// compare the captured console text with a text assembled here. The constants are the fixed pieces
// of that text; progress and summary supply the parts that vary, and creating_run_output joins
// them in print order. Both runners pass the output through mask_elapsed, so that it can equal a
// summary holding X.XX.
const std::string banner =
    "BRAMBLEX v2\n"
    "Tags file builder for xBase, BASIC, assembler and C/C++ sources\n";
const std::string creating = "Creating TAGS file\n";
const std::string question = "Add to existing TAGS file? \n";
const std::string sorting = "\r" + std::string(60, ' ') + "\rSorting ...\r";
const std::string abort_message = "\r*** BRAMBLEX Aborted, TAGS file deleted ***\n";
const std::string kept_message = "\r*** BRAMBLEX Aborted, TAGS file kept ***\n";

ProcessResult run_hostile(const TempDir& dir, const HostileRun& run)
{
    for (const HostileFile& file : run.files) write_file(dir.file(file.name), file.bytes);
    ProcessSpec spec;
    spec.program = tool_path();
    spec.args = run.args;
    spec.cwd = dir.path;
    spec.env = clean_environment();
    // These go in after the clean environment is assigned, since that assignment replaces the
    // whole list.
    spec.env.insert(spec.env.end(), run.env_added.begin(), run.env_added.end());
    spec.input = run.input;
    spec.input_bytes = run.key;
    spec.limits = run.limits;
    spec.timeout_ms = run.timeout_ms;
    if (!run.io_seam.empty()) with_io_seams(spec, run.io_seam);
    ProcessResult result = run_process(spec);
    result.output = mask_elapsed(result.output);
    return result;
}

ProcessResult run_address_limited(const TempDir& dir, rlim_t limit, bool one_processor)
{
    // Callers repeat runs in one directory, so a file left by an earlier run must not pass for
    // this one's result.
    std::remove(dir.file("tags").c_str());
    ProcessSpec spec;
    spec.program = tool_path();
    spec.cwd = dir.path;
    spec.env = clean_environment();
    spec.input = InputKind::closed;
    spec.limits = {{RLIMIT_AS, limit}};
    spec.one_processor = one_processor;
    ProcessResult result = run_process(spec);
    result.output = mask_elapsed(result.output);
    return result;
}

std::string progress(const std::string& file_name)
{
    std::string padded = file_name;
    // Only pads: "a.prg" gains 55 blanks, while a name over 60 bytes stays whole.
    if (padded.size() < 60) padded.resize(60, ' ');
    return "Processing file " + padded + "\r";
}

std::string summary(int files, int tags)
{
    char text[128];
    // One file gives "1 File Processed", two give "2 Files Processed".
    snprintf(text, sizeof text, "\n%d File%sProcessed, %d New Tags Generated in X.XX Seconds", files,
             files == 1 ? " " : "s ", tags);
    return text;
}

std::string creating_run_output(const std::vector<std::string>& file_names, int tags)
{
    std::string out = banner + creating;
    for (const std::string& name : file_names) out += progress(name);
    return out + sorting + summary(static_cast<int>(file_names.size()), tags);
}

std::string stored(const std::vector<std::string>& records)
{
    std::string bytes;
    for (const std::string& record : records) bytes += record + "\r\n";
    return bytes;
}

std::string random_bytes(size_t count, const std::string& excluded, unsigned seed)
{
    std::string allowed;
    for (int c = 0; c < 256; ++c)
        if (excluded.find(static_cast<char>(c)) == std::string::npos) allowed += static_cast<char>(c);
    std::mt19937 generator(seed);
    // Both bounds are inclusive, hence the minus one; excluding all 256 values would make it wrap
    // around.
    std::uniform_int_distribution<size_t> pick(0, allowed.size() - 1);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = allowed[pick(generator)];
    return bytes;
}
