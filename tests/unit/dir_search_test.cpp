// DOS-like wildcard matching and the directory search over it: regular files
// only (a symbolic link to one counts), hidden names skipped, and a file spec's
// directory part kept in the path of every match; the search over a whole
// tree, its order, what it passes over and where it stops.
#include <algorithm>
#include <climits>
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

// The paths a search over the whole tree yields, in its order, and the
// directory it could not read, if any ("" when it read them all).
struct Walk {
    std::vector<std::string> paths;
    std::string unreadable;
};

Walk walk(const char* spec, DirListings* listings = nullptr)
{
    Walk result;
    DirSearch search;
    if (dir_search_first(search, spec, SearchDepth::whole_tree, listings)) {
        do {
            result.paths.emplace_back(search.path);
            EXPECT_EQ(search.path, search.dir_part + search.bare_name);
        } while (dir_search_next(search));
    }
    EXPECT_FALSE(dir_search_next(search));
    if (search.open_error) result.unreadable = search.dir_part;
    return result;
}

using Paths = std::vector<std::string>;

TEST_F(DirSearchTest, WholeTreeDepthFirstInByteOrder)
{
    // "Z" comes before "a", "a" before "a-b" (a sort of whole paths would
    // put "a-b/" before "a/"), and a byte above 0x7F after every letter.
    for (const char* folder : {"a/deep/er", "a-b", "Z", "\xC3\xA9", "b"})
        std::filesystem::create_directories(dir.file(folder));
    for (const char* file : {"top.c", "a/a.c", "a/deep/d.c", "a/deep/er/e.c", "a-b/ab.c", "Z/z.c",
                             "\xC3\xA9/e.c", "b/b.h"})
        touch(file);
    Paths expected = {"top.c", "Z/z.c", "a/a.c", "a/deep/d.c", "a/deep/er/e.c", "a-b/ab.c", "\xC3\xA9/e.c"};
    EXPECT_EQ(walk("*.c").paths, expected);
    // A spec with a directory part walks from that directory.
    EXPECT_EQ(walk("a/deep/*.C").paths, (Paths{"a/deep/d.c", "a/deep/er/e.c"}));
    EXPECT_EQ(walk("./a/deep/er/*.c").paths, (Paths{"./a/deep/er/e.c"}));
    // A directory that does not exist, or is a file, holds no match.
    EXPECT_EQ(walk("missing/*.c").paths, Paths{});
    EXPECT_EQ(walk("top.c/*.c").paths, Paths{});
    EXPECT_EQ(walk("missing/*.c").unreadable, "");
}

TEST_F(DirSearchTest, WholeTreePassesOverHiddenFoldersAndLinksToFolders)
{
    std::filesystem::create_directories(dir.file(".git/objects"));
    std::filesystem::create_directories(dir.file("src/.cache"));
    std::filesystem::create_directories(dir.file("outside"));
    touch(".git/g.c");
    touch(".git/objects/o.c");
    touch("src/.cache/c.c");
    touch("src/s.c");
    touch("outside/o.c");
    // A link to a folder inside the tree, one outside it, a loop back to the
    // top, a link to itself and a dangling one: none is searched.
    std::filesystem::create_directories(dir.file("tree/inner"));
    touch("tree/inner/i.c");
    std::filesystem::create_directory_symlink("../src", dir.file("tree/to_src"));
    std::filesystem::create_directory_symlink(dir.file("outside"), dir.file("tree/to_outside"));
    std::filesystem::create_directory_symlink("..", dir.file("tree/inner/loop"));
    std::filesystem::create_symlink("self", dir.file("tree/self"));
    std::filesystem::create_symlink("nowhere", dir.file("tree/dangling"));
    // A link to a file still counts as the file.
    std::filesystem::create_symlink("inner/i.c", dir.file("tree/link.c"));
    EXPECT_EQ(walk("tree/*.c").paths, (Paths{"tree/link.c", "tree/inner/i.c"}));
    EXPECT_EQ(walk("src/*.c").paths, (Paths{"src/s.c"}));
    Walk all = walk("*.c");
    EXPECT_EQ(all.paths, (Paths{"outside/o.c", "src/s.c", "tree/link.c", "tree/inner/i.c"}));
    EXPECT_EQ(all.unreadable, "");
}

TEST_F(DirSearchTest, WholeTreeReadsEachFolderOncePerRun)
{
    std::filesystem::create_directories(dir.file("sub/deeper"));
    touch("a.c");
    touch("a.h");
    touch("sub/b.c");
    touch("sub/deeper/c.h");
    DirListings listings;
    EXPECT_EQ(walk("*.c", &listings).paths, (Paths{"a.c", "sub/b.c"}));
    // Files made now are not seen by searches given the same listings: they
    // take each folder as it was read, whatever their spec and its
    // directory part; a search given none reads the folders again.
    touch("new.h");
    touch("sub/new.h");
    touch("sub/deeper/new.h");
    EXPECT_EQ(walk("*.h", &listings).paths, (Paths{"a.h", "sub/deeper/c.h"}));
    EXPECT_EQ(walk("sub/*.h", &listings).paths, (Paths{"sub/deeper/c.h"}));
    Walk fresh = walk("*.h");
    std::sort(fresh.paths.begin(), fresh.paths.end());
    EXPECT_EQ(fresh.paths, (Paths{"a.h", "new.h", "sub/deeper/c.h", "sub/deeper/new.h", "sub/new.h"}));
}

// Makes a chain of folders, each named by 255 copies of one letter and
// holding one file, until the path of the last one is too long for the
// system; returns the paths of the files in the folders that still can be
// read, and the path of that last folder.
std::pair<Paths, std::string> make_too_deep_chain(const std::string& top)
{
    std::filesystem::path saved = std::filesystem::current_path();
    std::string name(255, 'd');
    std::string path;
    Paths files;
    std::filesystem::current_path(top);
    while (path.size() < PATH_MAX) {
        std::filesystem::create_directory(name);
        std::filesystem::current_path(name);
        path += name + "/";
        write_file("f.c", "x\n");
        files.push_back(path + "f.c");
    }
    std::filesystem::current_path(saved);
    files.pop_back();
    return {files, path};
}

TEST_F(DirSearchTest, WholeTreeStopsAtAFolderThatCannotBeRead)
{
    std::filesystem::create_directories(dir.file("z"));
    touch("a.c");
    touch("z/z.c");
    auto [files, too_deep] = make_too_deep_chain(dir.path);
    Walk result = walk("*.c");
    Paths expected = {"a.c"};
    expected.insert(expected.end(), files.begin(), files.end());
    // The folders after the one that fails ("z") are not searched.  (The
    // paths are too long to be shown whole.)
    EXPECT_TRUE(result.paths == expected) << result.paths.size() << " paths, " << expected.size() << " expected";
    EXPECT_TRUE(result.unreadable == too_deep) << "unreadable: " << result.unreadable.size() << " characters";
    // A search of one directory is unchanged: it never goes below.
    EXPECT_EQ(all_matches("*.c"), (std::vector<Match>{{"a.c", "a.c"}}));
}

}  // namespace
