// Fuzz target: arbitrary bytes as an existing tags file, appended to and
// sorted by a whole run of the tool (the question answered with y, one
// small source).  The sorted file must hold exactly the lines of the old
// file, as text-mode reading gives them, plus the run's records, in the
// tags file's order: compare_nocase, then the bytes of the lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "driver/run.h"
#include "fuzz_support.h"
#include "platform/clock.h"
#include "tagsfile/compare.h"

namespace {

constexpr const char* source_name = "SRC.PRG";
constexpr const char* source_text =
    "int\tfirst(void) {\r\n"
    "}\n"
    "PROCEDURE Main\n"
    "static func Helper\n";
const std::vector<std::string> run_records = {
    "first\tSRC.PRG\tint\tfirst(void)\n",
    "Main\tSRC.PRG\tPROCEDURE[ \\t]@Main\n",
    "Helper\tSRC.PRG\t(s)func[ \\t]@Helper\n",
};
constexpr const char* question = "Add to existing TAGS file? \n";

void set_up_once()
{
    static bool done = false;
    if (done) return;
    done = true;
    enter_scratch_directory();
    unsetenv("BRAMBLEX");
    write_whole_file(source_name, source_text);
}

// The lines of the old file as the tool reads them: CR bytes dropped, a
// Ctrl-Z ends the text, and a last line without a line end gets one.
std::vector<std::string> text_mode_lines(const uint8_t* data, size_t size)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size && data[i] != 0x1a; ++i) {
        if (data[i] == '\r') continue;
        line += static_cast<char>(data[i]);
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line + "\n");
    return lines;
}

// The run's key comes from a pipe that holds "y".
void answer_yes()
{
    int fds[2];
    if (pipe(fds) != 0 || write(fds[1], "y", 1) != 1 || dup2(fds[0], STDIN_FILENO) < 0)
        invariant_failed("cannot set up the key", "");
    close(fds[0]);
    close(fds[1]);
}

// The tags file's order, every line ending in its line feed.
bool sorts_before(const std::string& a, const std::string& b)
{
    int order = compare_nocase(a.c_str(), b.c_str());
    if (order != 0) return order < 0;
    return a.compare(0, a.size() - 1, b, 0, b.size() - 1) < 0;
}

void check_sorted(const std::vector<std::string>& sorted, std::vector<std::string> expected,
                  const std::string& stored)
{
    std::sort(expected.begin(), expected.end(), sorts_before);
    if (sorted != expected) {
        std::string want;
        for (const std::string& line : expected) want += line;
        invariant_failed("the sorted file is not the old lines plus the run's records, in order",
                         "stored:\n" + stored + "\nexpected:\n" + want);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    set_up_once();
    std::vector<std::string> expected = text_mode_lines(data, size);
    expected.insert(expected.end(), run_records.begin(), run_records.end());

    write_whole_file("tags", data, size);
    answer_yes();
    console_capture_begin();
    char program[] = "bramblex";
    char spec[] = "SRC.PRG";
    char* argv[] = {program, spec, nullptr};
    int status = run_bramblex(2, argv, 0, clock_start());
    std::string console = console_capture_end();

    if (status != 0) invariant_failed("the run did not end with status 0", console);
    if (console.find(question) == std::string::npos)
        invariant_failed("the run did not ask to append", console);
    if (file_present("tags.$$$")) invariant_failed("tags.$$$ is left over", console);
    std::string stored = read_whole_file("tags");
    std::vector<std::string> sorted = stored_lines(stored);
    for (std::string& line : sorted) line += '\n';
    check_sorted(sorted, expected, stored);
    return 0;
}
