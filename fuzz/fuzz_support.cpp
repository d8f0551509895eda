// Helpers shared by the fuzz targets.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* console_file = "console.out";
bool console_redirected = false;
// Kept at file scope because an atexit handler takes no arguments.
std::string scratch_directory;

// A run that ends normally leaves no scratch directory behind; after a
// crash it stays, with the files of the input that caused it.
void remove_scratch_directory()
{
    std::error_code ignored;
    // Steps out of the tree about to be deleted. Both calls take an error_code, so a failure at
    // exit is ignored and does not throw.
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(scratch_directory, ignored);
}

}  // namespace

void enter_scratch_directory()
{
    const char* base = getenv("TMPDIR");
    // An empty TMPDIR counts as unset. With TMPDIR=/var/tmp the template is
    // /var/tmp/bramblex-fuzz-XXXXXX.
    std::string templ = std::string(base && *base ? base : "/tmp") + "/bramblex-fuzz-XXXXXX";
    // mkdtemp writes the final name into templ itself, so the chdir after it already sees the real
    // directory.
    if (!mkdtemp(templ.data()) || chdir(templ.c_str()) != 0)
        invariant_failed("cannot make a scratch directory", templ);
    scratch_directory = templ;
    atexit(remove_scratch_directory);
}

void write_whole_file(const char* name, const uint8_t* data, size_t size)
{
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) invariant_failed("cannot create a file", name);
    size_t done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done; a result of 0 counts
    // as failure, which rules out looping forever.
    while (done < size) {
        ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) invariant_failed("cannot write a file", name);
        done += static_cast<size_t>(n);
    }
    close(fd);
}

void write_whole_file(const char* name, const std::string& bytes)
{
    write_whole_file(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string read_whole_file(const char* name)
{
    int fd = open(name, O_RDONLY);
    if (fd < 0) invariant_failed("file missing", name);
    std::string bytes;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
    close(fd);
    return bytes;
}

bool file_present(const char* name)
{
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link counts as present.
    return lstat(name, &info) == 0;
}

void console_capture_begin()
{
    // Pushes out text printed before this call, which would otherwise reach the file after it is
    // emptied and count as captured.
    fflush(stdout);
    if (!console_redirected) {
        // Opened for reading too, because console_capture_end reads back through the standard
        // output descriptor.
        int fd = open(console_file, O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) invariant_failed("cannot capture stdout", console_file);
        close(fd);
        console_redirected = true;
    }
    // Truncating does not move the file offset. Without the lseek, a print after 100 earlier bytes
    // would land at offset 100, behind 100 NUL bytes.
    if (ftruncate(STDOUT_FILENO, 0) != 0 || lseek(STDOUT_FILENO, 0, SEEK_SET) != 0)
        invariant_failed("cannot empty the captured stdout", console_file);
}

std::string console_capture_end()
{
    fflush(stdout);
    std::string text;
    char buf[65536];
    off_t offset = 0;
    ssize_t n;
    // pread leaves the descriptor's own offset alone, so output printed later still follows what
    // is there.
    while ((n = pread(STDOUT_FILENO, buf, sizeof buf, offset)) > 0) {
        text.append(buf, static_cast<size_t>(n));
        offset += n;
    }
    return text;
}

std::string visible(const std::string& bytes)
{
    std::string out;
    // The unsigned type keeps high bytes positive: 0xFF prints as \xff, not as a sign-extended
    // \xffffffff.
    for (unsigned char c : bytes) {
        if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n\n";
        else if (c == '\\') out += "\\\\";
        else if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
        else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

void invariant_failed(const char* what, const std::string& detail)
{
    // Goes to stderr because standard output may by now be the capture file.
    fprintf(stderr, "\n*** invariant broken: %s\n%s\n", what, visible(detail).c_str());
    abort();
}

std::vector<std::string> stored_lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t lf = bytes.find('\n', start);
        // The test for lf == start catches an empty line with a bare LF and keeps lf - 1 from
        // reaching back before this line.
        if (lf == std::string::npos || lf == start || bytes[lf - 1] != '\r')
            invariant_failed("a stored line does not end in CR LF", bytes.substr(start));
        // For "ab\r\n" at start 0, lf is 3, the line is the 2 bytes "ab", and the next start is 4.
        std::string line = bytes.substr(start, lf - 1 - start);
        if (line.find('\r') != std::string::npos) invariant_failed("a stored line holds a CR", line);
        lines.push_back(line);
        start = lf + 1;
    }
    return lines;
}
