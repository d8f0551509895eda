// DOS-like wildcard matching and the directory search over it: regular files
// only (a symbolic link to one counts), hidden names skipped, and a file spec's
// directory part kept in the path of every match.
#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dir_search.h"
#include "process.h"

namespace {

struct MatchCase {
    const char* pattern;
    const char* name;
    bool expected;
};

const MatchCase match_cases[] = {
    {"*.prg", "MAIN.PRG", true},
    {"*.prg", "main.prg", true},
    {"*.PRG", "main.prg", true},
    {"*.prg", "Main.Prg", true},
    {"MAIN.PRG", "main.prg", true},
    {"*.prg", "main.prgx", false},
    {"*.prg", "mainprg", false},
    {"*.prg", ".prg", true},
    {"*.c", "a.cpp", false},
    {"*.c*", "a.cpp", true},
    {"*.h", "a.hpp", false},
    {"*.h", "a.h.bak", false},
    {"*.c", "a.b.c", true},
    {"m?in.*", "MAIN.C", true},
    {"m?in.*", "MIN.C", false},
    {"?", "a", true},
    {"?", "ab", false},
    {"??", "a", false},
    {"a?c", "a.c", true},
    {"*", "anything.at.all", true},
    {"*.*", "a.b", true},
    {"*.*", "Makefile", true},
    {"*.*", "x.", true},
    {"a*b*c", "aXbYc", true},
    {"a*b*c", "aXbY", false},
    {"*ab", "aab", true},
    {"*a*a*a", "aaa", true},
    {"*a*a*a", "aa", false},
    {"abc", "ABC", true},
    {"ab", "abc", false},
    {"abc", "ab", false},
    {"main.*", "main", true},
    {"main.*", "mainx", false},
    // Only ASCII letters fold.
    {"\xC4.c", "\xE4.c", false},
    {"[ab].c", "a.c", false},
    {"[ab].c", "[ab].c", true},
};

TEST(WildcardMatch, DosLike)
{
    for (const MatchCase& c : match_cases) {
        SCOPED_TRACE(::testing::Message() << "pattern=\"" << c.pattern << "\" name=\"" << c.name
                                          << "\"");
        EXPECT_EQ(wildcard_match(c.pattern, c.name), c.expected);
    }
}

// Runs every test in a fresh directory that is the current one.
class DirSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(dir.path.empty());
        saved = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
    }
    void TearDown() override { std::filesystem::current_path(saved); }

    void touch(const std::string& name) { write_file(dir.file(name), "x\n"); }

    TempDir dir;
    std::filesystem::path saved;
};

using Match = std::pair<std::string, std::string>;  // path, bare name

std::vector<Match> all_matches(const char* spec)
{
    std::vector<Match> matches;
    DirSearch search;
    if (dir_search_first(search, spec)) {
        do {
            matches.emplace_back(search.path, search.bare_name);
        } while (dir_search_next(search));
    }
    EXPECT_FALSE(dir_search_next(search));
    std::sort(matches.begin(), matches.end());
    return matches;
}

TEST_F(DirSearchTest, RegularFilesAndLinksToThem)
{
    touch("MAIN.PRG");
    touch("util.prg");
    touch(".hidden.prg");
    touch("notes.txt");
    std::filesystem::create_directory(dir.file("subdir.prg"));
    ASSERT_EQ(mkfifo(dir.file("pipe.prg").c_str(), 0600), 0);
    std::filesystem::create_symlink("MAIN.PRG", dir.file("link.prg"));
    std::filesystem::create_symlink("missing.prg", dir.file("dangling.prg"));
    std::filesystem::create_symlink("subdir.prg", dir.file("dirlink.prg"));
    std::filesystem::create_symlink("/dev/null", dir.file("device.prg"));

    std::vector<Match> expected = {
        {"MAIN.PRG", "MAIN.PRG"}, {"link.prg", "link.prg"}, {"util.prg", "util.prg"}};
    EXPECT_EQ(all_matches("*.prg"), expected);
    EXPECT_EQ(all_matches("*.PRG"), expected);
}

TEST_F(DirSearchTest, StarDotStarMatchesNamesWithoutADot)
{
    touch("Makefile");
    touch("a.c");
    touch(".profile");
    std::vector<Match> expected = {{"Makefile", "Makefile"}, {"a.c", "a.c"}};
    EXPECT_EQ(all_matches("*.*"), expected);
}

TEST_F(DirSearchTest, DirectoryPartKeptInThePath)
{
    std::filesystem::create_directories(dir.file("sub/deeper"));
    touch("sub/a.c");
    touch("sub/b.h");
    touch("sub/.c");
    touch("sub/deeper/c.c");
    touch("top.c");
    std::vector<Match> expected = {{"sub/a.c", "a.c"}};
    EXPECT_EQ(all_matches("sub/*.c"), expected);
    EXPECT_EQ(all_matches("sub/deeper/*.c"), (std::vector<Match>{{"sub/deeper/c.c", "c.c"}}));
    EXPECT_EQ(all_matches("./sub/A.C"), (std::vector<Match>{{"./sub/a.c", "a.c"}}));
}

TEST_F(DirSearchTest, AbsoluteDirectoryPart)
{
    touch("a.c");
    std::string spec = dir.path + "/*.c";
    EXPECT_EQ(all_matches(spec.c_str()), (std::vector<Match>{{dir.path + "/a.c", "a.c"}}));
}

TEST_F(DirSearchTest, NothingMatches)
{
    touch("a.c");
    struct NoMatch {
        const char* spec;
    };
    const NoMatch cases[] = {{"*.prg"}, {"missing/*.c"}, {"a.c/*.c"}, {"*.c/"}, {""}};
    for (const NoMatch& c : cases) {
        SCOPED_TRACE(c.spec);
        DirSearch search;
        EXPECT_FALSE(dir_search_first(search, c.spec));
    }
}

TEST_F(DirSearchTest, EverySearchStartsAfresh)
{
    touch("a.c");
    touch("b.prg");
    DirSearch search;
    ASSERT_TRUE(dir_search_first(search, "*.c"));
    EXPECT_STREQ(search.bare_name, "a.c");
    ASSERT_TRUE(dir_search_first(search, "*.prg"));
    EXPECT_STREQ(search.bare_name, "b.prg");
    EXPECT_FALSE(dir_search_next(search));
}

}  // namespace
