// Scanning ahead on worker threads: the tags file it writes against a scan
// one file at a time, and the files a worker hands back to the main thread.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/interrupt.h"
#include "platform/memory.h"
#include "process.h"
#include "random_source.h"
#include "scan/scan_context.h"
#include "scan/source_file.h"
#include "scan_harness.h"
#include "tagsfile/record_writer.h"

namespace {

ScanResult scan_with_workers(int workers, const std::vector<SourceFile>& files,
                             const std::vector<std::string>& specs, int64_t& scanned_ahead)
{
    ScanSettings settings;
    settings.workers = workers;
    ScanResult result = run_scan(files, specs, settings);
    scanned_ahead = result.files_scanned_ahead;
    return result;
}

// A file whose records are more than a worker's record list holds.
std::string many_records()
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "PROCEDURE Procedure_with_a_rather_long_name_" + std::to_string(i) + "\r\n";
    return text;
}

std::vector<SourceFile> random_project(std::mt19937& random, bool with_oddities)
{
    const char* const extensions[] = {".c", ".prg", ".h", ".BAS", ".asm", ".Cpp"};
    std::vector<SourceFile> files;
    int count = 5 + static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i)
        files.push_back({std::string("f").append(std::to_string(i)) + extensions[random() % std::size(extensions)],
                         random_source(random, random() % 200)});
    if (with_oddities) {
        files.push_back({"many.prg", many_records()});
        // Scanned while the tags file grows: only the main thread may read it.
        files.push_back({"tags_link.c", "", "tags"});
    }
    return files;
}

TEST(ScanAhead, WritesWhatAScanOneFileAtATimeWrites)
{
    std::mt19937 random(2026);
    const std::vector<std::string> specs = {"*.c", "*.prg", "f1*", "*.h", "*.bas", "*.ASM", "*.cpp"};
    for (int round = 0; round < 30; ++round) {
        bool oddities = round % 3 == 2;
        std::vector<SourceFile> files = random_project(random, oddities);
        int64_t ahead = 0;
        ScanResult one_at_a_time = scan_with_workers(0, files, specs, ahead);
        ASSERT_EQ(ahead, 0);
        for (int workers : {1, 3, 8}) {
            ScanResult result = scan_with_workers(workers, files, specs, ahead);
            EXPECT_EQ(result.tags, one_at_a_time.tags) << "round " << round << ", " << workers << " workers";
            EXPECT_EQ(result.records, one_at_a_time.records);
            EXPECT_EQ(result.files_opened, one_at_a_time.files_opened);
            // Every file is scanned ahead unless one was handed back.
            if (!oddities) EXPECT_EQ(ahead, result.files_opened);
            else EXPECT_LT(ahead, result.files_opened);
            if (HasFailure()) return;
        }
    }
}

// A spec that matches the tags file itself: the main thread reads it at
// the same point of the run as a scan one file at a time.
TEST(ScanAhead, TheTagsFileMatchedBySpecIsReadInItsTurn)
{
    std::mt19937 random(7);
    std::vector<SourceFile> files = random_project(random, false);
    files.push_back({"many.prg", many_records()});
    int64_t ahead = 0;
    ScanResult one_at_a_time = scan_with_workers(0, files, {"*.prg", "*"}, ahead);
    ScanResult with_workers = scan_with_workers(4, files, {"*.prg", "*"}, ahead);
    EXPECT_EQ(with_workers.tags, one_at_a_time.tags);
    EXPECT_EQ(with_workers.records, one_at_a_time.records);
    EXPECT_GT(ahead, 0);
}

// A file that only a scan one file at a time may read (here: one of too
// many records) stops the workers only for itself; they go on after it.
TEST(ScanAhead, GoesOnAfterAFileOnlyTheMainThreadMayScan)
{
    std::mt19937 random(11);
    std::vector<SourceFile> files;
    for (int i = 0; i < 100; ++i) files.push_back({std::string("s").append(std::to_string(i)) + ".prg", random_source(random, 20)});
    for (int i = 0; i < 5; ++i) files.push_back({"many" + std::to_string(i) + ".prg", many_records()});
    int64_t ahead = 0;
    ScanResult one_at_a_time = scan_with_workers(0, files, {"*.prg"}, ahead);
    ScanResult with_worker = scan_with_workers(1, files, {"*.prg"}, ahead);
    EXPECT_EQ(with_worker.tags, one_at_a_time.tags);
    EXPECT_EQ(with_worker.records, one_at_a_time.records);
    EXPECT_EQ(with_worker.files_opened, 105);
    // Scanned here: the five, and at most the one file the worker was in
    // the middle of at each stop.
    EXPECT_GE(ahead, 105 - 5 - 5);
    EXPECT_LE(ahead, 100);
}

// ---- What a worker hands back ----

enum class Outcome {
    scanned,
    handed_back,     // the workers stop
    only_this_file,  // handed back; the workers may go on after it
};

struct AheadCase {
    const char* name;
    const char* file;                                // scanned ahead
    // In the scan's directory; it may set the workers' cancel flag.
    std::function<void(std::atomic<bool>& cancelled)> prepare = [](std::atomic<bool>&) {};
    std::function<void()> restore = [] {};
    Outcome outcome = Outcome::handed_back;
    std::string records{};                           // when scanned
    const char* also_written = nullptr;              // a file the run writes besides "tags"
};

void PrintTo(const AheadCase& c, std::ostream* out)
{
    *out << c.name;
}

bool fail_every_pending_allocation(AllocSite site)
{
    return site == AllocSite::pending;
}

const AheadCase ahead_cases[] = {
    {.name = "plain_source",
     .file = "a.prg",
     .prepare = [](std::atomic<bool>&) { write_file("a.prg", "PROCEDURE Go\r\n  RETURN\r\n"); },
     .outcome = Outcome::scanned,
     .records = "Go\ta.prg\tPROCEDURE[ \\t]@Go\n"},
    {.name = "file_record_only",
     .file = "b.c",
     .prepare = [](std::atomic<bool>&) { write_file("b.c", "int x;\n"); },
     .outcome = Outcome::scanned,
     .records = "b\tb.c\t\n"},
    {.name = "the_tags_file", .file = "tags", .outcome = Outcome::only_this_file},
    {.name = "a_link_to_the_tags_file",
     .file = "t.prg",
     .prepare = [](std::atomic<bool>&) { std::filesystem::create_symlink("tags", "t.prg"); },
     .outcome = Outcome::only_this_file},
    {.name = "a_file_the_console_output_goes_to",
     .file = "out.prg",
     .prepare = [](std::atomic<bool>&) { write_file("out.prg", "PROCEDURE Go\r\n"); },
     .outcome = Outcome::only_this_file,
     .also_written = "out.prg"},
    {.name = "more_records_than_a_list_holds",
     .file = "many.prg",
     .prepare = [](std::atomic<bool>&) { write_file("many.prg", many_records()); },
     .outcome = Outcome::only_this_file},
    {.name = "a_pipe", .file = "p.prg", .prepare = [](std::atomic<bool>&) { ASSERT_EQ(mkfifo("p.prg", 0600), 0); }},
    {.name = "a_directory", .file = "d.prg", .prepare = [](std::atomic<bool>&) { std::filesystem::create_directory("d.prg"); }},
    {.name = "a_missing_file", .file = "gone.prg"},
    {.name = "pending_storage_not_allocated",
     .file = "f.c",
     .prepare =
         [](std::atomic<bool>&) {
             write_file("f.c", "int f(void)\n{\n}\n");
             alloc_failure_hook = fail_every_pending_allocation;
         },
     .restore = [] { alloc_failure_hook = nullptr; }},
    {.name = "an_interrupt_recorded",
     .file = "i.prg",
     .prepare =
         [](std::atomic<bool>&) {
             write_file("i.prg", "PROCEDURE Go\r\n");
             interrupt_signal = SIGINT;
         },
     .restore = [] { interrupt_signal = 0; }},
    {.name = "the_scan_cancelled",
     .file = "k.prg",
     .prepare =
         [](std::atomic<bool>& cancelled) {
             write_file("k.prg", "PROCEDURE Go\r\n");
             cancelled = true;
         }},
};

class HandsBack : public testing::TestWithParam<AheadCase> {};

TEST_P(HandsBack, OnlyTheOrdinaryFilesAreScannedAhead)
{
    const AheadCase& c = GetParam();
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    // A fresh state, whose pending storage is allocated at the first name
    // pending.
    ScanThreadState state;
    ASSERT_TRUE(allocate_scan_buffers(state.buffers, true));
    std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    TagsFileWriter tags;
    ASSERT_TRUE(text_open(tags.file, "tags", OpenMode::create_update));
    FilesWritten written;
    ASSERT_TRUE(text_identity(tags.file, written.file[written.count++]));
    std::atomic<bool> cancelled{false};
    c.prepare(cancelled);
    if (c.also_written) {
        TextFile other;
        ASSERT_TRUE(text_open(other, c.also_written, OpenMode::read));
        ASSERT_TRUE(text_identity(other, written.file[written.count++]));
        text_close(other);
    }

    std::string records;
    RecordList record_list(records, cancelled);
    ScanSettings settings;
    ScanContext context{settings, state.buffers, state.detector, record_list, &cancelled};
    Outcome outcome = Outcome::scanned;
    int64_t written_count = -1;
    try {
        written_count = scan_file_ahead(context, c.file, c.file, written);
    } catch (const FileHandedBack& handed_back) {
        outcome = handed_back.only_this_file ? Outcome::only_this_file : Outcome::handed_back;
    }
    c.restore();

    EXPECT_EQ(outcome, c.outcome);
    if (c.outcome == Outcome::scanned) {
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(written_count, 1);
    }
    // Nothing reaches the tags file from a worker.
    EXPECT_EQ(tags.file.write_len, 0u);
    EXPECT_TRUE(text_close(tags.file));
    EXPECT_EQ(read_file("tags").value_or("missing"), "");
    std::filesystem::current_path(saved);
}

INSTANTIATE_TEST_SUITE_P(ScanAhead, HandsBack, testing::ValuesIn(ahead_cases),
                         [](const testing::TestParamInfo<AheadCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Standard output or error redirected into the project grows while the run
// goes, like the tags file; a terminal or a pipe is no file at all.
TEST(ScanAhead, FilesWrittenAreTheTagsFileAndRedirectedOutput)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    TextFile tags;
    ASSERT_TRUE(text_open(tags, dir.file("tags").c_str(), OpenMode::create_update));
    write_file(dir.file("out.c"), "");
    fflush(stdout);
    int saved_stdout = dup(1);
    int saved_stderr = dup(2);
    ASSERT_GE(saved_stdout, 0);
    int out = open(dir.file("out.c").c_str(), O_WRONLY | O_APPEND);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    ASSERT_GE(out, 0);
    dup2(out, 1);
    dup2(pipe_ends[1], 2);
    FilesWritten written;
    bool found = find_files_written(tags, written);
    dup2(saved_stdout, 1);
    dup2(saved_stderr, 2);
    for (int fd : {out, saved_stdout, saved_stderr, pipe_ends[0], pipe_ends[1]}) close(fd);

    ASSERT_TRUE(found);
    ASSERT_EQ(written.count, 2);
    FileIdentity tags_identity, out_identity;
    ASSERT_TRUE(text_identity(tags, tags_identity));
    TextFile out_file;
    ASSERT_TRUE(text_open(out_file, dir.file("out.c").c_str(), OpenMode::read));
    ASSERT_TRUE(text_identity(out_file, out_identity));
    text_close(out_file);
    EXPECT_TRUE(written.holds(tags_identity));
    EXPECT_TRUE(written.holds(out_identity));
    EXPECT_TRUE(text_close(tags));
}

}  // namespace
