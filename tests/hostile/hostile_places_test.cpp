// Odd files where "tags" and "tags.$$$" belong: links, FIFOs, devices,
// directories and leftovers.  The run never writes through a link or into
// a special file, and never reports success unless the sorted file is in
// place.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "hostile_run.h"

namespace {

const std::string stock = "PROCEDURE Stock\n";
const std::string main_tags = stored({"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main"});

bool is_kind(const std::string& path, mode_t kind)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
}

std::string link_text(const std::string& path)
{
    char text[256];
    ssize_t n = readlink(path.c_str(), text, sizeof text);
    return n < 0 ? "" : std::string(text, static_cast<size_t>(n));
}

struct PlaceCase {
    const char* name;
    // Puts the odd file in place, in a directory that holds MAIN.PRG and
    // stock.dat (which no spec matches and no run may change).
    std::function<int(const TempDir&)> make;
    int exit_code;
    std::string output;  // after the banner
    // Files afterwards beside stock.dat, which is always as it was.
    std::function<void(const TempDir&)> expect_after;
};

void PrintTo(const PlaceCase& c, std::ostream* out)
{
    *out << c.name;
}

// A successful run: the sorted "tags", a regular file, and no "tags.$$$".
void expect_sorted_tags(const TempDir& dir)
{
    EXPECT_TRUE(is_kind(dir.file("tags"), S_IFREG));
    EXPECT_EQ(read_file(dir.file("tags")), main_tags);
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

const std::string succeeded = creating + progress("MAIN.PRG") + sorting + summary(1, 1);
const std::string not_regular = creating + "\nError opening file \"tags\" : Not a regular file\n" + kept_message;

// clang-format off
const PlaceCase place_cases[] = {
    // A leftover "tags.$$$" of any kind is removed and the temporary file
    // made afresh (links to a device and into a missing directory are cases
    // of their own in tests/cases).
    {"temp_link_to_a_file", [](const TempDir& d) { return symlink("stock.dat", d.file("tags.$$$").c_str()); },
     0, succeeded, expect_sorted_tags},
    {"temp_hard_link_to_a_file",
     [](const TempDir& d) { return link(d.file("stock.dat").c_str(), d.file("tags.$$$").c_str()); },
     0, succeeded, expect_sorted_tags},
    {"temp_fifo", [](const TempDir& d) { return mkfifo(d.file("tags.$$$").c_str(), 0644); },
     0, succeeded, expect_sorted_tags},
    {"temp_empty_directory", [](const TempDir& d) { return mkdir(d.file("tags.$$$").c_str(), 0755); },
     0, succeeded, expect_sorted_tags},
    {"temp_leftover_file", [](const TempDir& d) { write_file(d.file("tags.$$$"), "stale\r\n"); return 0; },
     0, succeeded, expect_sorted_tags},

    // "tags" that shares its file with another name: the run writes a file
    // of its own, and the other name keeps its bytes.
    {"tags_hard_link_to_a_file",
     [](const TempDir& d) { return link(d.file("stock.dat").c_str(), d.file("tags").c_str()); },
     0, succeeded, expect_sorted_tags},

    // "tags" that leads to no regular file: the open message and the abort,
    // which leaves it as it was.
    {"tags_link_to_dev_null", [](const TempDir& d) { return symlink("/dev/null", d.file("tags").c_str()); },
     1, not_regular,
     [](const TempDir& d) {
         EXPECT_EQ(link_text(d.file("tags")), "/dev/null");
         EXPECT_TRUE(is_kind("/dev/null", S_IFCHR));
     }},
    {"tags_device_node",
     [](const TempDir& d) { return mknod(d.file("tags").c_str(), S_IFCHR | 0666, makedev(1, 3)); },
     1, not_regular, [](const TempDir& d) { EXPECT_TRUE(is_kind(d.file("tags"), S_IFCHR)); }},
    {"tags_fifo", [](const TempDir& d) { return mkfifo(d.file("tags").c_str(), 0644); },
     1, not_regular, [](const TempDir& d) { EXPECT_TRUE(is_kind(d.file("tags"), S_IFIFO)); }},
};
// clang-format on

class HostilePlaces : public testing::TestWithParam<PlaceCase> {};

TEST_P(HostilePlaces, NoFileIsWrittenThroughAndTheOutcomeIsTrue)
{
    const PlaceCase& c = GetParam();
    TempDir dir;
    write_file(dir.file("stock.dat"), stock);
    ASSERT_EQ(c.make(dir), 0);
    HostileRun run;
    run.files = {{"MAIN.PRG", "PROCEDURE Main\n"}};
    run.args = {"*.PRG"};
    run.timeout_ms = 10000;
    ProcessResult result = run_hostile(dir, run);

    ASSERT_FALSE(result.timed_out) << "the run waits on a FIFO";
    EXPECT_EQ(result.exit_code, c.exit_code);
    EXPECT_EQ(result.output, banner + c.output);
    EXPECT_EQ(read_file(dir.file("stock.dat")), stock);
    c.expect_after(dir);
    if (c.exit_code != 0) {
        EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostilePlaces, testing::ValuesIn(place_cases),
                         [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// ---- A directory where no file can be made ----

struct ReadOnlyCase {
    const char* name;
    const char* seam;  // the error the directory gives
    std::string reason;
    std::vector<std::string> args;
    std::string key;  // the answer to the question, if it is asked
};

void PrintTo(const ReadOnlyCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string old_tags = stored({"Old\told.prg\tPROCEDURE[ \\t]@Old"});

const ReadOnlyCase read_only_cases[] = {
    {"directory_create", "IO_SEAM_READ_ONLY=EACCES", strerror(EACCES), {"*.PRG"}, ""},
    {"directory_append", "IO_SEAM_READ_ONLY=EACCES", strerror(EACCES), {"MAIN.PRG"}, "y"},
    {"directory_answered_no", "IO_SEAM_READ_ONLY=EACCES", strerror(EACCES), {"MAIN.PRG"}, "n"},
    {"mount_create", "IO_SEAM_READ_ONLY=EROFS", strerror(EROFS), {"*.PRG"}, ""},
    {"mount_append", "IO_SEAM_READ_ONLY=EROFS", strerror(EROFS), {"MAIN.PRG"}, "y"},
};

class HostileReadOnly : public testing::TestWithParam<ReadOnlyCase> {};

// A writable "tags" in a directory that takes no new file: the run finds
// out that it cannot make its temporary file before it asks, truncates or
// writes anything, and "tags" keeps every byte, as the message says.
TEST_P(HostileReadOnly, TemporaryFileThatCannotBeMadeLeavesTagsAsItWas)
{
    const ReadOnlyCase& c = GetParam();
    TempDir dir;
    HostileRun run;
    run.files = {{"MAIN.PRG", "PROCEDURE Main\n"}, {"tags", old_tags}};
    run.args = c.args;
    run.input = InputKind::pipe;
    run.key = c.key;
    run.io_seam = c.seam;
    ProcessResult result = run_hostile(dir, run);

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + "\nError opening file \"tags.$$$\" : " + c.reason + "\n" + kept_message);
    EXPECT_EQ(read_file(dir.file("tags")), old_tags);
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileReadOnly, testing::ValuesIn(read_only_cases),
                         [](const testing::TestParamInfo<ReadOnlyCase>& info) { return std::string(info.param.name); });

// Without a "tags" there is none to keep: the usual abort message.
TEST(HostileReadOnlyWithoutTags, AbortMessageSaysNothingIsKept)
{
    TempDir dir;
    HostileRun run;
    run.files = {{"MAIN.PRG", "PROCEDURE Main\n"}};
    run.io_seam = "IO_SEAM_READ_ONLY=EACCES";
    ProcessResult result = run_hostile(dir, run);

    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.output, banner + "\nError opening file \"tags.$$$\" : " + strerror(EACCES) + "\n" + abort_message);
    EXPECT_FALSE(path_exists(dir.file("tags")));
}

// Appending to a "tags" that is also named old.tags: the records read and
// sorted are the old ones and the new, and old.tags keeps the old bytes,
// during the run and after it.
TEST(HostileHardLinkedTags, AppendingLeavesTheOtherNameAsItWas)
{
    TempDir dir;
    write_file(dir.file("tags"), old_tags);
    ASSERT_EQ(link(dir.file("tags").c_str(), dir.file("old.tags").c_str()), 0);
    HostileRun run;
    run.files = {{"MAIN.PRG", "PROCEDURE Main\n"}};
    run.args = {"MAIN.PRG"};
    run.input = InputKind::pipe;
    run.key = "y";
    ProcessResult result = run_hostile(dir, run);

    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(read_file(dir.file("tags")),
              stored({"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main", "Old\told.prg\tPROCEDURE[ \\t]@Old"}));
    EXPECT_EQ(read_file(dir.file("old.tags")), old_tags);
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

// ---- The mode and owner of the file replaced ----

struct ModeCase {
    const char* name;
    mode_t mode;
    std::vector<std::string> args;
    std::string key;
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

const ModeCase mode_cases[] = {
    {"append_private", 0600, {"MAIN.PRG"}, "y"},
    {"append_group_readable", 0640, {"MAIN.PRG"}, "y"},
    {"rewrite_private", 0600, {"MAIN.PRG"}, "n"},
    {"rewrite_without_question", 0604, {"*.PRG"}, ""},
};

class HostileKeptMode : public testing::TestWithParam<ModeCase> {};

// The sorted file that replaces "tags" has the mode of the old one, and its
// owner and group where the run may set them (as root: another user's).
TEST_P(HostileKeptMode, SortedFileKeepsTheModeAndOwnerOfTheOld)
{
    const ModeCase& c = GetParam();
    TempDir dir;
    write_file(dir.file("tags"), old_tags);
    uid_t owner = geteuid() == 0 ? 65534 : geteuid();
    gid_t group = geteuid() == 0 ? 65534 : getegid();
    ASSERT_EQ(chown(dir.file("tags").c_str(), owner, group), 0);
    ASSERT_EQ(chmod(dir.file("tags").c_str(), c.mode), 0);
    HostileRun run;
    run.files = {{"MAIN.PRG", "PROCEDURE Main\n"}};
    run.args = c.args;
    run.input = InputKind::pipe;
    run.key = c.key;
    ProcessResult result = run_hostile(dir, run);

    ASSERT_EQ(result.exit_code, 0) << result.output;
    struct stat info;
    ASSERT_EQ(stat(dir.file("tags").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    std::string expected = c.key == "y" ? stored({"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main",
                                                  "Old\told.prg\tPROCEDURE[ \\t]@Old"})
                                        : main_tags;
    EXPECT_EQ(read_file(dir.file("tags")), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileKeptMode, testing::ValuesIn(mode_cases),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// ---- Standard output that is the tags file ----

struct ConsoleCase {
    const char* name;
    bool link_to_store;      // "tags" is a link to store/tags
    const char* output_name;  // the name standard output is opened by
    int output_flags;         // O_TRUNC as by ">", O_APPEND as by ">>"
};

void PrintTo(const ConsoleCase& c, std::ostream* out)
{
    *out << c.name;
}

const ConsoleCase console_cases[] = {
    {"truncated", false, "tags", O_TRUNC},
    {"appended", false, "tags", O_APPEND},
    {"hard_link", false, "other_name", O_APPEND},
    {"through_a_link", true, "store/tags", O_APPEND},
};

// Runs spec with no input, its standard output opened from out_path with
// out_flags (as a shell's redirection would) and its errors written to
// err_path; the wait status, or -1 when the child could not be waited for.
int run_with_output_to(const ProcessSpec& spec, const std::string& out_path, int out_flags,
                       const std::string& err_path)
{
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int out = open(out_path.c_str(), O_WRONLY | out_flags);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        exec_in_child(spec);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid ? status : -1;
}

class HostileConsoleInTags : public testing::TestWithParam<ConsoleCase> {};

// Console text would land among the records and the records written over
// it: the run says so on standard error before it writes anything, and
// leaves the file as the redirection left it.
TEST_P(HostileConsoleInTags, RunRefusesBeforeWritingAnything)
{
    const ConsoleCase& c = GetParam();
    TempDir dir;
    write_file(dir.file("MAIN.PRG"), "PROCEDURE Main\n");
    std::string tags_path = dir.file("tags");
    if (c.link_to_store) {
        ASSERT_EQ(mkdir(dir.file("store").c_str(), 0755), 0);
        tags_path = dir.file("store/tags");
        ASSERT_EQ(symlink("store/tags", dir.file("tags").c_str()), 0);
    }
    write_file(tags_path, old_tags);
    if (std::string(c.output_name) == "other_name") {
        ASSERT_EQ(link(tags_path.c_str(), dir.file("other_name").c_str()), 0);
    }
    TempDir elsewhere;
    ProcessSpec spec;
    spec.program = tool_path();
    spec.cwd = dir.path;
    spec.env = clean_environment();
    int status = run_with_output_to(spec, dir.file(c.output_name), c.output_flags, elsewhere.file("err"));

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(elsewhere.file("err")), "\nStandard output is the TAGS file\n" + kept_message);
    EXPECT_EQ(read_file(tags_path), c.output_flags == O_TRUNC ? "" : old_tags);
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileConsoleInTags, testing::ValuesIn(console_cases),
                         [](const testing::TestParamInfo<ConsoleCase>& info) { return std::string(info.param.name); });

// --help and --version into a full disk: the text is lost, so the run says
// so and fails rather than ending with success; it still touches no file.
TEST(HostileInformationOutput, FullDiskIsAFailureWithAMessage)
{
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        TempDir dir;
        write_file(dir.file("MAIN.PRG"), "PROCEDURE Main\n");
        TempDir elsewhere;
        ProcessSpec spec;
        spec.program = tool_path();
        spec.args = {option};
        spec.cwd = dir.path;
        spec.env = clean_environment();
        int status = run_with_output_to(spec, "/dev/full", 0, elsewhere.file("err"));

        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(read_file(elsewhere.file("err")), "Error writing standard output\n");
        EXPECT_FALSE(path_exists(dir.file("tags")));
    }
}

}  // namespace
