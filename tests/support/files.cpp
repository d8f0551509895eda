// Files of the tests, over the standard library alone.
#include "files.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

// Gives tests throwaway directories, whole-file reads and writes, and output text that can be
// compared across runs. A TempDir keeps in path the directory its constructor made, and the
// destructor removes exactly that. Files are opened in binary mode, so line ends reach the
// comparison unchanged.
TempDir::TempDir()
{
    // A random name that no other directory has: created, or tried again.
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
        char name[32];
        // The mask keeps 48 random bits, printed as 12 hex digits, so the name takes 14 + 12
        // characters and its terminator, 27 of the 32 bytes.
        snprintf(name, sizeof name, "bramblex-test-%012llx",
                 static_cast<unsigned long long>(random() & 0xffffffffffffULL));
        std::filesystem::path candidate = base / name;
        // create_directory returns false for a directory that already exists, so path is set only
        // for one made here. Setting it also ends the loop.
        if (std::filesystem::create_directory(candidate, error)) path = candidate.generic_string();
    }
}

TempDir::~TempDir()
{
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<std::string> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives nullopt, while an empty one gives an empty string.
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool path_exists(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling symlink still counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string mask_elapsed(const std::string& output)
{
    // " in <digits>.<two digits> Seconds" becomes " in X.XX Seconds".
    static const std::string lead = " in ";
    static const std::string tail = " Seconds";
    std::string masked;
    size_t pos = 0;
    for (;;) {
        size_t at = output.find(lead, pos);
        if (at == std::string::npos) break;
        size_t p = at + lead.size();
        size_t digits = p;
        while (p < output.size() && isdigit(static_cast<unsigned char>(output[p]))) ++p;
        // The length check comes first: it keeps the indexes up to p + 2 in range and the start of
        // compare no further than the end of the text.
        bool figure = p > digits && p + 3 <= output.size() && output[p] == '.' &&
                      isdigit(static_cast<unsigned char>(output[p + 1])) &&
                      isdigit(static_cast<unsigned char>(output[p + 2])) &&
                      output.compare(p + 3, tail.size(), tail) == 0;
        if (!figure) {
            // Only one character is passed over, so a later match that overlaps this one is still
            // found. In " in a in 1.23 Seconds" the match at 0 has no digits, the search resumes
            // at 1, and the match at 5 is masked.
            masked.append(output, pos, at + 1 - pos);
            pos = at + 1;
            continue;
        }
        masked.append(output, pos, at - pos);
        masked += " in X.XX";
        pos = p + 3;
    }
    masked.append(output, pos, std::string::npos);
    return masked;
}
