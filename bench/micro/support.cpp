// Helpers of the microbenchmarks.
#include "support.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "platform/text_file.h"

namespace {

// exit runs no destructors of local objects, so a ScratchDir alive in a caller leaves its
// directory behind.
[[noreturn]] void give_up(const std::string& what)
{
    fprintf(stderr, "microbench: %s\n", what.c_str());
    exit(2);
}

}  // namespace

std::string read_sample(const char* name)
{
    std::string path = std::string(BRAMBLEX_SAMPLE_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) give_up("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> sample_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    auto finish = [&] {
        if (!line.empty()) lines.push_back(line);
        line.clear();
    };
    // A line over line_read_limit is cut into pieces of that length. One of exactly twice the
    // limit gives two pieces, and its line feed then finds line empty and adds nothing.
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            finish();
            continue;
        }
        line += c;
        if (line.size() == line_read_limit) finish();
    }
    // Keeps a last line that has no line feed.
    finish();
    return lines;
}

void write_whole_file(const char* name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary);
    out << text;
    if (!out) give_up(std::string("cannot write ") + name);
}

ScanThreadState& scan_state()
{
    static ScanThreadState state;
    // line_buf is null only until the first successful call, so later calls reuse the same
    // buffers.
    if (!state.buffers.line_buf && !allocate_scan_buffers(state.buffers, true)) give_up("no scan buffers");
    return state;
}

TagsFileWriter& tags_out()
{
    static TagsFileWriter tags;
    return tags;
}

void open_tags_out()
{
    // The name is relative: a ScratchDir must already be alive, or tags is created in the
    // directory the benchmark was started from.
    if (!text_open(tags_out().file, "tags", OpenMode::create_update)) give_up("cannot create tags");
}

ScratchDir::ScratchDir()
{
    char pattern[] = "/tmp/bramblex-micro-XXXXXX";
    if (!mkdtemp(pattern)) give_up("no scratch directory");
    path = pattern;
    saved_cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(path);
}

ScratchDir::~ScratchDir()
{
    // Leaves the directory before deleting it; the error_code overload keeps a failed removal from
    // throwing out of the destructor.
    std::filesystem::current_path(saved_cwd);
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

QuietStdout::QuietStdout()
{
    // Text still buffered here belongs to the real output and must go out before the descriptor is
    // switched.
    fflush(stdout);
    saved_fd = dup(STDOUT_FILENO);
    int null_fd = open("/dev/null", O_WRONLY);
    if (saved_fd < 0 || null_fd < 0) give_up("cannot redirect standard output");
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
}

QuietStdout::~QuietStdout()
{
    // Sends the buffered remainder to /dev/null; flushed after the dup2, it would show up in the
    // report.
    fflush(stdout);
    dup2(saved_fd, STDOUT_FILENO);
    close(saved_fd);
}
