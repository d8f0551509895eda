// The option R over a generated tree: the tags file and the console output
// are byte for byte those of a run given the expanded list of file specs,
// each spec followed by the same spec for every directory below its own,
// depth first, subdirectories in byte order, hidden ones and links to
// directories left out.  And the same on one processor as on all.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "process.h"

namespace {

namespace fs = std::filesystem;

// Folder names that sort differently by bytes, by letters and by whole
// paths ("a" before "a-b", but "a-b/" before "a/"), and hidden ones.
const char* const folder_names[] = {"a", "a-b", "B", "Z", "src", "lib", "x_1", ".git", ".cache"};
const char* const file_extensions[] = {".prg", ".PRG", ".c", ".h", ".cpp", ".hpp", ".asm", ".bas", ".txt"};

// Some source text of every kind; names numbered so that records differ.
std::string source_text(std::mt19937& random, int& next_name)
{
    std::string text;
    int definitions = static_cast<int>(random() % 20) + 1;
    for (int i = 0; i < definitions; ++i) {
        std::string name = "N" + std::to_string(next_name++);
        switch (random() % 5) {
        case 0: text += "FUNCTION " + name + "( x )\n  RETURN x + 1\n\n"; break;
        case 1: text += "static PROCEDURE " + name + "\n  ? \"text\"\n  RETURN\n"; break;
        case 2: text += "int " + name + "(int a)\n{\n    return a * 2;\n}\n"; break;
        case 3: text += name + " PROC NEAR\n    ret\n" + name + " ENDP\n"; break;
        default: text += "SUB " + name + "\n  PRINT 1\nEND SUB\n"; break;
        }
        // Plain lines, so that the files are large enough for the workers.
        for (int j = static_cast<int>(random() % 30); j > 0; --j) text += "    x = x + 1  // plain line\n";
    }
    return text;
}

void fill_folder(const fs::path& folder, std::mt19937& random, int depth, int& next_name)
{
    fs::create_directories(folder);
    for (int files = static_cast<int>(random() % 8); files > 0; --files) {
        std::string name = "f" + std::to_string(next_name) + file_extensions[random() % std::size(file_extensions)];
        write_file((folder / name).string(), source_text(random, next_name));
    }
    if (depth == 0) return;
    for (const char* name : folder_names)
        if (random() % 2 == 0) fill_folder(folder / name, random, depth - 1, next_name);
}

// A tree of some 190 folders and 600 files, enough for the workers to
// start, with links to folders (one a loop) that the walk must not follow.
void make_tree(const std::string& top)
{
    std::mt19937 random(25);
    int next_name = 0;
    fill_folder(top, random, 4, next_name);
    fs::create_directories(fs::path(top) / "src" / "a");
    fs::create_directories(fs::path(top) / "lib");
    write_file(top + "/src/a/inner.c", "int inner(void)\n{\n}\n");
    fs::create_directory_symlink("..", fs::path(top) / "src" / "loop");
    fs::create_directory_symlink("../src", fs::path(top) / "lib" / "to_src");
}

// The directories a walk from dir visits, in its order; dir itself first.
void walk(const fs::path& dir, const std::string& prefix, std::vector<std::string>& out)
{
    out.push_back(prefix);
    std::vector<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        std::string name = entry.path().filename().string();
        if (name[0] != '.' && entry.is_directory() && !entry.is_symlink()) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) walk(dir / name, prefix + name + "/", out);
}

std::vector<std::string> expanded(const std::string& top, const std::vector<std::string>& specs)
{
    std::vector<std::string> list;
    for (const std::string& spec : specs) {
        size_t slash = spec.rfind('/');
        std::string dir_part = slash == std::string::npos ? "" : spec.substr(0, slash + 1);
        std::vector<std::string> dirs;
        if (fs::is_directory(fs::path(top) / (dir_part.empty() ? "." : dir_part)))
            walk(fs::path(top) / dir_part, dir_part, dirs);
        else
            dirs.push_back(dir_part);
        for (const std::string& dir : dirs) list.push_back(dir + spec.substr(dir_part.size()));
    }
    return list;
}

struct Outcome {
    std::string output;
    std::string tags;
};

Outcome run_in(const std::string& dir, const std::vector<std::string>& args, bool one_processor = false)
{
    ProcessSpec spec;
    spec.program = tool_path();
    spec.args = args;
    spec.cwd = dir;
    spec.env = clean_environment();
    spec.one_processor = one_processor;
    spec.timeout_ms = 60000;
    ProcessResult result = run_process(spec);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    return {mask_elapsed(result.output), read_file(dir + "/tags").value_or("(no tags)")};
}

const std::vector<std::string> default_specs = {"*.prg", "*.c", "*.h", "*.cpp", "*.hpp", "*.asm", "*.bas"};

TEST(TreeWalk, SameAsTheExpandedSpecList)
{
    TempDir work;
    ASSERT_FALSE(work.path.empty());
    make_tree(work.path);
    struct Case {
        const char* what;
        std::vector<std::string> specs;  // as given, before the walk
    };
    const Case cases[] = {
        {"the defaults", {}},
        {"specs with directory parts, one missing", {"*.PRG", "src/*.c", "missing/*.asm", "a/*.h", "*.bas"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.specs;
        args.insert(args.begin(), "-R");
        Outcome walked = run_in(work.path, args);
        std::vector<std::string> list = expanded(work.path, c.specs.empty() ? default_specs : c.specs);
        Outcome listed = run_in(work.path, list);
        EXPECT_GT(list.size(), (c.specs.empty() ? default_specs.size() : c.specs.size()) * 5);
        EXPECT_NE(walked.output.find("Processing file src/a/inner.c"), std::string::npos);
        EXPECT_TRUE(walked.output == listed.output) << "console output differs";
        EXPECT_TRUE(walked.tags == listed.tags) << "tags differ";
        Outcome alone = run_in(work.path, args, true);
        EXPECT_TRUE(alone.output == walked.output) << "console output differs on one processor";
        EXPECT_TRUE(alone.tags == walked.tags) << "tags differ on one processor";
    }
}

}  // namespace
