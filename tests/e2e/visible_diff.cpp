// Unified diff of expected and actual bytes, through diff -u on two
// temporary files.
#include "visible_diff.h"

#include <cstdio>

#include "process.h"

namespace {

std::string hex_byte(unsigned char byte)
{
    static const char digits[] = "0123456789ABCDEF";
    // The high four bits pick the first digit and the low four the second, so 0x1B gives <1B>.
    return std::string("<") + digits[byte >> 4] + digits[byte & 0xF] + ">";
}

// Equal files give an empty string. The paths stand in single quotes for the shell, so neither may
// contain one; 2>&1 puts diff's own error messages into the returned text.
std::string run_diff(const std::string& expected_path, const std::string& actual_path)
{
    std::string command =
        "diff -u --label expected --label actual '" + expected_path + "' '" + actual_path + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "(diff could not be run)\n";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
    pclose(pipe);
    return output;
}

}  // namespace

std::string visible(const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\r') {
            out += "<CR>";
            // Before an LF the break is left to the next pass: "a\r\nb\rc" becomes the three lines
            // a<CR><LF>, b<CR> and c.
            if (i + 1 == bytes.size() || bytes[i + 1] != '\n') out += "\n";
        } else if (byte == '\n') {
            out += "<LF>\n";
        } else if (byte == '\t') {
            out += "<TAB>";
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += hex_byte(byte);
        } else {
            out += static_cast<char>(byte);
        }
    }
    // Ends an unfinished last line, so that diff adds no remark about a missing newline; "a" and
    // "a\n" still differ, as a and a<LF>.
    if (!out.empty() && out.back() != '\n') out += "\n";
    return out;
}

std::string visible_diff(const std::string& expected, const std::string& actual)
{
    TempDir scratch;
    write_file(scratch.file("expected"), visible(expected));
    write_file(scratch.file("actual"), visible(actual));
    return run_diff(scratch.file("expected"), scratch.file("actual"));
}
