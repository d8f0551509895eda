// File names on Windows: a spec's directory part ends at "\", "/" or a
// drive, the tool matches the long names itself (letter case folded, short
// 8.3 names never), hidden means a leading '.', and a name in any language
// comes back as the UTF-8 it was given as.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <windows.h>

#include <gtest/gtest.h>

#include "files.h"
#include "platform/dir_search.h"
#include "platform/link_target.h"

namespace {

std::vector<std::string> matches(const std::string& spec)
{
    std::vector<std::string> found;
    DirSearch search;
    for (bool more = dir_search_first(search, spec.c_str()); more; more = dir_search_next(search))
        found.push_back(search.path);
    EXPECT_EQ(search.open_error, 0) << spec;
    std::sort(found.begin(), found.end());
    return found;
}

std::string backslashed(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// "C:\Users\x\Temp\dir" of the temporary directory, and the same without
// its drive.
struct WindowsPaths {
    std::string full;
    std::string drive;
    std::string rest;
};

WindowsPaths windows_paths(const std::string& path)
{
    WindowsPaths paths;
    paths.full = backslashed(std::filesystem::absolute(path).string());
    paths.drive = paths.full.substr(0, 2);
    paths.rest = paths.full.substr(2);
    return paths;
}

class WindowsNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path.empty());
        std::filesystem::create_directories(dir.file("sub"));
        write_file(dir.file("sub/Main.PRG"), "x");
        write_file(dir.file("sub/other.prg"), "x");
        write_file(dir.file("sub/.hidden.prg"), "x");
        write_file(dir.file("sub/notes.txt"), "x");
        std::filesystem::create_directories(dir.file("sub/folder.prg"));
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
    }
    void TearDown() override { std::filesystem::current_path(saved); }

    TempDir dir;
    std::filesystem::path saved;
};

TEST_F(WindowsNames, SpecsWithBackslashSlashAndDrive)
{
    WindowsPaths paths = windows_paths(dir.path);
    struct Case {
        std::string spec;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"sub\\*.prg", {"sub\\Main.PRG", "sub\\other.prg"}},
        {"sub/*.prg", {"sub/Main.PRG", "sub/other.prg"}},
        {"sub\\MAIN.prg", {"sub\\Main.PRG"}},
        {".\\sub/m*.*", {".\\sub/Main.PRG"}},
        {paths.full + "\\sub\\*.txt", {paths.full + "\\sub\\notes.txt"}},
        {paths.rest + "\\sub\\o*", {paths.rest + "\\sub\\other.prg"}},
        {"sub\\*.none", {}},
        {"missing\\*.prg", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        // The name found keeps the file spec's directory part as written.
        EXPECT_EQ(matches(c.spec), c.expected);
    }
}

TEST_F(WindowsNames, DriveRelativeSpec)
{
    // "C:*.prg" is the current folder of drive C.
    WindowsPaths paths = windows_paths(dir.path + "/sub");
    std::filesystem::current_path(paths.full);
    EXPECT_EQ(matches(paths.drive + "*.prg"), (std::vector<std::string>{paths.drive + "Main.PRG", paths.drive + "other.prg"}));
}

TEST_F(WindowsNames, HiddenAttributeIsNoHiddenName)
{
    // Only a leading '.' hides a file, as on every system; the system's
    // hidden attribute does not.
    ASSERT_TRUE(SetFileAttributesW(std::filesystem::path(dir.file("sub/other.prg")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    EXPECT_EQ(matches("sub\\*.prg"), (std::vector<std::string>{"sub\\Main.PRG", "sub\\other.prg"}));
}

TEST_F(WindowsNames, ShortNamesAreNeverMatched)
{
    write_file(dir.file("sub/averylongname.prg"), "x");
    EXPECT_EQ(matches("sub\\AVERYL~1.PRG"), std::vector<std::string>{});
    EXPECT_EQ(matches("sub\\averylong*"), std::vector<std::string>{"sub\\averylongname.prg"});
}

TEST_F(WindowsNames, NamesInAnyLanguageComeBackAsUtf8)
{
    const std::string greek = "\xce\xb1\xce\xb2\xce\xb3.prg";      // "αβγ.prg"
    const std::string german = "Stra\xc3\x9f" "e.prg";               // "Straße.prg"
    std::filesystem::create_directories(dir.file("lang"));
    for (const std::string& name : {greek, german}) {
        // Made by the system's wide calls, not by the tool's conversion.
        std::ofstream made(std::filesystem::path(dir.path) / "lang" / std::filesystem::u8path(name));
        ASSERT_TRUE(made) << name;
    }
    std::vector<std::string> expected = {"lang\\" + german, "lang\\" + greek};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(matches("lang\\*.prg"), expected);
    EXPECT_EQ(matches("lang\\\xce\xb1*"), std::vector<std::string>{"lang\\" + greek});
}

TEST(WindowsPathParts, DirectoryOf)
{
    struct Case {
        const char* path;
        const char* directory;
    };
    const Case cases[] = {
        {"tags", "."},
        {"a\\b\\tags", "a\\b"},
        {"a/b\\tags", "a/b"},
        {"a\\b/tags", "a\\b"},
        {"C:tags", "C:"},
        {"C:\\tags", "C:\\"},
        {"c:/tags", "c:/"},
        {"C:\\work\\tags", "C:\\work"},
        {"\\tags", "\\"},
        {"/tags", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(directory_of(c.path), c.directory) << c.path;
}

}  // namespace
