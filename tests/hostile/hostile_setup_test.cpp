// Hostile surroundings of a run: file names with blanks, non-ASCII bytes
// and line-breaking bytes, a "tags" that is a symbolic link to a directory,
// a "tags.$$$" that is a directory holding a file, 1,000 file specs on the command line, a
// 100 KB BRAMBLEX value, and a tight address-space limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <sched.h>
#include <sys/resource.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "hostile_run.h"

namespace {

// Names are bytes: blanks, Latin-1 and UTF-8 bytes are copied as they come,
// into the console line and into both the tag of a file record and the
// file field of every record.
TEST(HostileNames, BlanksAndNonAsciiBytesAreCopiedAsTheyCome)
{
    const std::string spaced = "my prog.prg";
    const std::string latin1 = "\xe9t\xe9.prg";
    const std::string utf8 = "na\xc3\xafve file.c";
    const std::string empty = "d\xc3\xa9j\xc3\xa0 vu.bas";
    TempDir dir;
    HostileRun run;
    run.files = {{spaced, "PROCEDURE Spaced\n"},
                 {latin1, "FUNCTION Accent\n"},
                 {utf8, "int naive(void)\n{\n}\n"},
                 {empty, ""}};
    // One file spec per file keeps the console order fixed; the last one is a
    // wildcard in the other letter case, which must still match.
    run.args = {spaced, latin1, utf8, "D*VU.BAS"};
    ProcessResult result = run_hostile(dir, run);

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, creating_run_output({spaced, latin1, utf8, empty}, 4));
    EXPECT_EQ(read_file(dir.file("tags")), stored({"Accent\t" + latin1 + "\tFUNCTION[ \\t]@Accent",
                                                   "d\xc3\xa9j\xc3\xa0 vu\t" + empty + "\t",
                                                   "naive\t" + utf8 + "\tint naive(void)",
                                                   "Spaced\t" + spaced + "\tPROCEDURE[ \\t]@Spaced"}));
}

// A TAB, CR, LF or Ctrl-Z in a name would split or cut its records when the
// file is read back: such files are passed over as if they did not match.
TEST(HostileNames, NamesThatCannotStandInARecordArePassedOver)
{
    TempDir dir;
    HostileRun run;
    run.files = {{"bad\nname.prg", "PROCEDURE Lf\n"},
                 {"tab\tname.prg", "PROCEDURE Tab\n"},
                 {"cr\rname.prg", "PROCEDURE Cr\n"},
                 {"z\x1aname.prg", "PROCEDURE CtrlZ\n"},
                 {"good.prg", "PROCEDURE Good\n"}};
    ProcessResult result = run_hostile(dir, run);

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, creating_run_output({"good.prg"}, 1));
    EXPECT_EQ(read_file(dir.file("tags")), stored({"Good\tgood.prg\tPROCEDURE[ \\t]@Good"}));
}

struct DirectoryTagsCase {
    const char* name;
    std::vector<std::string> args;
    InputKind input;
    std::string key;
    std::string before_error;  // what the run prints between the banner and the error
};

void PrintTo(const DirectoryTagsCase& c, std::ostream* out)
{
    *out << c.name;
}

const DirectoryTagsCase directory_tags_cases[] = {
    {"create_without_question", {}, InputKind::closed, "", creating},
    {"append_answered_yes", {"MAIN.PRG"}, InputKind::pipe, "y", question},
    {"create_answered_no", {"MAIN.PRG"}, InputKind::pipe, "n", question + creating},
};

class HostileDirectoryTags : public testing::TestWithParam<DirectoryTagsCase> {};

// Opening the directory fails, whether for appending or creating: the open
// message and the abort, which leaves the name "tags" (the link), the
// directory it points to and its contents alone, as its message says.
TEST_P(HostileDirectoryTags, OpenFailsAndTheAbortLeavesTheDirectory)
{
    const DirectoryTagsCase& c = GetParam();
    TempDir dir;
    std::filesystem::create_directory(dir.file("realdir"));
    write_file(dir.file("realdir/keep.txt"), "kept\n");
    ASSERT_EQ(symlink("realdir", dir.file("tags").c_str()), 0);
    HostileRun run;
    run.files = {{"MAIN.PRG", "PROCEDURE Main\n"}};
    run.args = c.args;
    run.input = c.input;
    run.key = c.key;
    ProcessResult result = run_hostile(dir, run);

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output,
              banner + c.before_error + "\nError opening file \"tags\" : Is a directory\n" + kept_message);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("tags")));
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
    EXPECT_EQ(read_file(dir.file("realdir/keep.txt")), "kept\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileDirectoryTags, testing::ValuesIn(directory_tags_cases),
                         [](const testing::TestParamInfo<DirectoryTagsCase>& info) {
                             return std::string(info.param.name);
                         });

// The temporary file cannot be made where a directory that holds files has
// its name: the run finds out as it begins, before "tags" is created, with
// the open message naming "tags.$$$"; the directory, which is not the
// run's, stays with its contents.
TEST(HostileDirectoryTemp, RunAbortsWhenTheTemporaryFileIsADirectory)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("tags.$$$"));
    write_file(dir.file("tags.$$$/keep.txt"), "kept\n");
    HostileRun run;
    run.files = {{"MAIN.PRG", "PROCEDURE Main\n"}};
    run.args = {"MAIN.PRG"};
    ProcessResult result = run_hostile(dir, run);

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + "\nError opening file \"tags.$$$\" : Is a directory\n" + abort_message);
    EXPECT_FALSE(path_exists(dir.file("tags")));
    EXPECT_EQ(read_file(dir.file("tags.$$$/keep.txt")), "kept\n");
}

std::string numbered(const char* format, int n)
{
    char text[64];
    snprintf(text, sizeof text, format, n);
    return text;
}

// Far more file specs than the list's 33 places of old: every one is scanned, in
// order, and its records all reach the sorted file.
TEST(HostileArguments, ThousandSpecsAreAllScannedInOrder)
{
    constexpr int spec_count = 1000;
    TempDir dir;
    HostileRun run;
    std::vector<std::string> names;
    std::vector<std::string> records;
    for (int i = 0; i < spec_count; ++i) {
        std::string name = numbered("F%03d.PRG", i);
        std::string tag = numbered("Fn%03d", i);
        run.files.push_back({name, "FUNCTION " + tag + "\n"});
        names.push_back(name);
        records.push_back(tag + "\t" + name + "\tFUNCTION[ \\t]@" + tag);
    }
    // Given in reverse, so that the console order differs from the sorted one.
    run.args.assign(names.rbegin(), names.rend());
    ProcessResult result = run_hostile(dir, run);

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, creating_run_output(run.args, spec_count));
    EXPECT_EQ(read_file(dir.file("tags")), stored(records));
}

// A 100 KB value: echoed whole, split at blanks and tabs into thousands of
// ignored options, a 50,000-character file spec that matches nothing, three NOC
// toggles (so C/C++ detection ends up off) and the one file spec that matches.
TEST(HostileArguments, HundredKilobyteVariableIsEchoedAndSplit)
{
    std::string value;
    for (int i = 0; value.size() < 40000; ++i) value += numbered(i % 2 ? "-opt%05d\t" : "/opt%05d ", i);
    value += std::string(50000, 'Z') + ".PRG";
    value += " \t-NOC\t\t/noc  -Noc   MAIN.C";
    value.resize(100 * 1024, ' ');
    TempDir dir;
    HostileRun run;
    run.files = {{"MAIN.C", "int f(void) {\n}\nPROCEDURE P\n"}};
    run.env_added = {"BRAMBLEX=" + value};
    ProcessResult result = run_hostile(dir, run);

    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, banner + "BRAMBLEX=" + value + "\n" + "C/C++ Parsing Disabled\n" + creating +
                                 progress("MAIN.C") + sorting + summary(1, 1));
    EXPECT_EQ(read_file(dir.file("tags")), stored({"P\tMAIN.C\tPROCEDURE[ \\t]@P"}));
}

// ---- An address-space limit ----

// Under a limit on its address space, a run that scans on several threads
// gets exactly as far as one held to one processor: the threads leave no
// address space taken that the sort then lacks (their stacks, an arena of
// their own, holes in the heap where their read buffers and record lists
// were), and a failed allocation on a thread never ends the process by
// itself.  Where the threads are let run at all shifts with the timing, so
// the runs on every processor are made several times at the tightest limit.
TEST(HostileLimits, AddressSpaceLimitBitesAsOnOneProcessor)
{
    cpu_set_t processors;
    ASSERT_EQ(sched_getaffinity(0, sizeof processors, &processors), 0);
    if (CPU_COUNT(&processors) < 2) GTEST_SKIP() << "one processor: no threads to compare";
    TempDir dir;
    // 10,000 records of about 900 bytes: the sort needs megabytes, and each
    // file's record list some 46 KB.
    std::string parameters;
    for (int p = 0; p < 80; ++p) parameters += numbered("int arg%02d, ", p);
    for (int f = 0; f < 200; ++f) {
        std::string text;
        for (int i = 0; i < 50; ++i)
            text += numbered("int function_%05d(", f * 50 + i) + parameters + "int last)\n{\n    return 0;\n}\n";
        write_file(dir.file(numbered("g%03d.c", f)), text);
    }
    struct Outcome {
        ProcessResult result;
        std::optional<std::string> tags;
    };
    constexpr rlim_t kib = 1024, mib = 1024 * kib;
    auto run_limited = [&](rlim_t limit, bool one_processor) {
        ProcessResult result = run_address_limited(dir, limit, one_processor);
        return Outcome{result, read_file(dir.file("tags"))};
    };
    // The least limit at which the run on one processor succeeds, to 64 KiB:
    // first the MiB, then down from it.
    rlim_t least = 0;
    for (rlim_t limit = 4 * mib; limit <= 256 * mib && !least; limit += mib)
        if (run_limited(limit, true).result.exit_code == 0) least = limit;
    // Under a sanitizer or valgrind the tool cannot start with such limits.
    if (!least) GTEST_SKIP() << "the tool does not run under an address-space limit of 256 MiB here";
    while (least > 64 * kib && run_limited(least - 64 * kib, true).result.exit_code == 0) least -= 64 * kib;
    auto expect_same = [&](rlim_t limit, const Outcome& one) {
        Outcome all = run_limited(limit, false);
        EXPECT_EQ(all.result.exit_code, 0) << limit / kib << " KiB";
        EXPECT_EQ(all.result.term_signal, 0) << limit / kib << " KiB";
        EXPECT_EQ(all.result.output, one.result.output) << limit / kib << " KiB";
        EXPECT_EQ(all.tags, one.tags) << limit / kib << " KiB";
    };
    // Half a MiB over the least: room for the heap's small blocks that the
    // threads' timing places differently, not for a worker's buffers.
    Outcome tightest = run_limited(least + 512 * kib, true);
    EXPECT_EQ(tightest.result.exit_code, 0);
    for (int round = 0; round < 5; ++round) expect_same(least + 512 * kib, tightest);
    for (rlim_t over : {1 * mib, 2 * mib, 4 * mib, 8 * mib, 16 * mib, 32 * mib, 64 * mib}) {
        Outcome one = run_limited(least + over, true);
        EXPECT_EQ(one.result.exit_code, 0) << (least + over) / kib << " KiB";
        expect_same(least + over, one);
    }
}

}  // namespace
