// Scanning ahead on worker threads: the tags file it writes against a scan
// one file at a time, and the files a worker hands back to the main thread.
#include <algorithm>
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

// prefix, the number and suffix: "t" 3 ".prg" is "t3.prg".  Built by
// appending, as GCC 12 warns falsely (-Wrestrict) about operator+ on a
// literal and a temporary string at -O3.
std::string numbered_name(const char* prefix, int number, const char* suffix)
{
    std::string name = prefix;
    name.append(std::to_string(number)).append(suffix);
    return name;
}

// With start, the workers start as the tool starts them; without, at the
// first file of every spec.
ScanResult scan_with_workers(int workers, const std::vector<SourceFile>& files,
                             const std::vector<std::string>& specs, int64_t& scanned_ahead,
                             ScanAheadStart start = {0, 0})
{
    ScanSettings settings;
    settings.workers = workers;
    settings.ahead_start = start;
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
        files.push_back({numbered_name("f", i, extensions[random() % std::size(extensions)]),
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
    for (int i = 0; i < 100; ++i) files.push_back({numbered_name("s", i, ".prg"), random_source(random, 20)});
    for (int i = 0; i < 5; ++i) files.push_back({numbered_name("many", i, ".prg"), many_records()});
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

// Workers started by a file spec of enough work wait for the next one and
// take its files from the first on, where a file spec alone would scan files
// this small on the main thread: here every file of "*.c" is scanned
// ahead once "*.prg" has started them, and none without it.
TEST(ScanAhead, WorkersStartedByOneSpecScanTheNextFromItsFirstFile)
{
    std::string comments;
    while (comments.size() < 30 * 1024) comments += "* a comment line that no rule takes\r\n";
    std::vector<SourceFile> files;
    for (int i = 0; i < 60; ++i)
        files.push_back({numbered_name("p", i, ".prg"), "PROCEDURE P" + std::to_string(i) + "\r\n" + comments});
    for (int i = 0; i < 5; ++i) files.push_back({numbered_name("c", i, ".c"), "int f(void)\n{\n}\n"});
    int64_t prg_ahead = 0;
    int64_t both_ahead = 0;
    int64_t c_ahead = 0;
    ScanResult one_at_a_time = scan_with_workers(0, files, {"*.prg", "*.c"}, both_ahead);
    scan_with_workers(4, files, {"*.prg"}, prg_ahead, tool_scan_ahead_start);
    ScanResult both = scan_with_workers(4, files, {"*.prg", "*.c"}, both_ahead, tool_scan_ahead_start);
    scan_with_workers(4, files, {"*.c"}, c_ahead, tool_scan_ahead_start);
    EXPECT_EQ(both.tags, one_at_a_time.tags);
    EXPECT_GT(prg_ahead, 0);
    EXPECT_LT(prg_ahead, 60);
    EXPECT_EQ(both_ahead, prg_ahead + 5);
    EXPECT_EQ(c_ahead, 0);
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
     .records = "Go\ta.prg\tPROCEDURE[ \\t]@Go\r\n"},
    {.name = "file_record_only",
     .file = "b.c",
     .prepare = [](std::atomic<bool>&) { write_file("b.c", "int x;\n"); },
     .outcome = Outcome::scanned,
     .records = "b\tb.c\t\r\n"},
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
    EXPECT_EQ(tags.file.pending_output(), 0u);
    EXPECT_TRUE(text_close(tags.file));
    EXPECT_EQ(read_file("tags").value_or("missing"), "");
    std::filesystem::current_path(saved);
}

INSTANTIATE_TEST_SUITE_P(ScanAhead, HandsBack, testing::ValuesIn(ahead_cases),
                         [](const testing::TestParamInfo<AheadCase>& info) { return std::string(info.param.name); });

bool fail_second_pending_allocation(AllocSite site)
{
    static int pending_calls = 0;
    return site == AllocSite::pending && ++pending_calls == 2;
}

// A worker keeps its state from one file to the next: when only the name's
// half of the pending storage could be had, the next file it scans gets the
// pattern's half too, instead of a copy into storage that is not there.
TEST(HandsBackPartly, NextFileAfterHalfThePendingStorageIsScanned)
{
    TempDir dir;
    ScanThreadState state;
    ASSERT_TRUE(allocate_scan_buffers(state.buffers, true));
    std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
    write_file("f.c", "int f(void)\n{\n}\n");
    std::atomic<bool> cancelled{false};
    std::string records;
    RecordList record_list(records, cancelled);
    ScanSettings settings;
    ScanContext context{settings, state.buffers, state.detector, record_list, &cancelled};
    FilesWritten written;

    alloc_failure_hook = fail_second_pending_allocation;
    EXPECT_THROW(scan_file_ahead(context, "f.c", "f.c", written), FileHandedBack);
    alloc_failure_hook = nullptr;
    records.clear();
    EXPECT_EQ(scan_file_ahead(context, "f.c", "f.c", written), 1);
    EXPECT_EQ(records, "f\tf.c\tint f(void)\r\n");
    std::filesystem::current_path(saved);
}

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

namespace {

// ---- When the workers start ----

constexpr int64_t mib = 1024 * 1024;
constexpr ScanAheadStart tool_start = tool_scan_ahead_start;

struct WantedCase {
    const char* name;
    ScanAheadStart start;
    ScanTally done;
    size_t waiting;
    int64_t work_left;  // negative: more files to list
    int most;
    int wanted;
    bool pays;
};

constexpr int64_t kib = 1024;

const WantedCase wanted_cases[] = {
    {"nothing scanned yet", tool_start, {0, 0}, 32, -1, 8, 0, false},
    {"a few small files", tool_start, {7, 40 * kib}, 32, -1, 8, 0, false},
    {"many tiny files pay by their count", tool_start, {64, 64}, 32, -1, 8, 3, true},
    {"one huge first file pays for all", tool_start, {1, 3 * mib}, 32, -1, 8, 8, true},
    {"twice the work of one", tool_start, {2, 2 * mib - 32 * kib}, 32, -1, 16, 15, true},
    {"just short of the work of one", tool_start, {1, mib - 16 * kib - 1}, 32, -1, 8, 0, false},
    {"exactly the work of one", tool_start, {1, mib - 16 * kib}, 32, -1, 8, 3, true},
    {"more work than workers", tool_start, {100, 50 * mib}, 32, -1, 8, 8, true},
    {"one file left keeps one busy", tool_start, {100, 50 * mib}, 1, -1, 8, 1, true},
    {"three files left keep two busy", tool_start, {100, 50 * mib}, 3, -1, 8, 2, true},
    {"nothing left", tool_start, {100, 50 * mib}, 0, -1, 8, 0, true},
    {"no workers at all", tool_start, {100, 50 * mib}, 32, -1, 0, 0, true},
    {"zero starts every worker at once", {0, 0}, {0, 0}, 32, -1, 8, 8, true},
    {"at once, but only as many as files", {0, 0}, {0, 0}, 5, -1, 8, 3, true},
    // A file spec's last files, all listed, of 116 KiB of work each.
    {"the last three small files pay for none", tool_start, {9, 900 * kib}, 3, 3 * 116 * kib, 8, 0, true},
    {"five of them pay for one", tool_start, {9, 900 * kib}, 5, 5 * 116 * kib, 8, 1, true},
    {"eleven of them pay for two", tool_start, {9, 900 * kib}, 11, 11 * 116 * kib, 8, 2, true},
    {"as many with more to list: three", tool_start, {9, 900 * kib}, 11, -1, 8, 3, true},
    {"no work left", tool_start, {9, 900 * kib}, 0, 0, 8, 0, true},
    {"a huge last file pays for its one", tool_start, {1, 3 * mib}, 1, 3 * mib, 8, 1, true},
    // After 64 tiny files, five huge ones: their own sizes count, not
    // the tiny files' average.
    {"huge last files after tiny first ones", tool_start, {64, 64 * 200}, 5, 5 * 716 * kib, 8, 3, true},
    {"without the bound the last files pay by count", {mib, 16 * kib}, {9, 900 * kib}, 3, 3 * 116 * kib, 8, 2,
     true},
};

TEST(ScanAheadStart, WorkersAsTheWorkDonePaysFor)
{
    for (const WantedCase& c : wanted_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scan_ahead_pays(c.start, c.done), c.pays);
        EXPECT_EQ(scan_workers_wanted(c.start, c.done, c.waiting, c.work_left, c.most), c.wanted);
    }
}

// A file of about size bytes of comment lines after one definition, so
// that it has few records.
std::string big_source(int n, size_t size)
{
    std::string text = "PROCEDURE Big" + std::to_string(n) + "\r\n";
    while (text.size() < size) text += "* a comment line that no rule acts on, and some more text here\r\n";
    return text;
}

// The files in the order a scan one file at a time took them: the first
// record of each names its file.
std::vector<std::string> scan_order(const std::string& tags)
{
    std::vector<std::string> order;
    size_t start = 0;
    for (size_t end; (end = tags.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = tags.substr(start, end - start);
        size_t tab = line.find('\t');
        std::string file = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
        if (std::find(order.begin(), order.end(), file) == order.end()) order.push_back(file);
    }
    return order;
}

// How many files the main thread scans alone before the workers start,
// for the files in their scan order.
size_t first_stretch(const std::vector<std::string>& order, const std::vector<SourceFile>& files)
{
    ScanTally done;
    size_t scanned = 0;
    while (scanned < order.size() && !scan_ahead_pays(tool_start, done)) {
        for (const SourceFile& file : files)
            if (file.name == order[scanned]) done.bytes += static_cast<int64_t>(file.text.size());
        done.files += 1;
        scanned += 1;
    }
    return scanned;
}

// The tool's start: the first files of a spec are scanned on the main
// thread, every one after them ahead; the tags file and the counts are
// those of a scan one file at a time however the work is spread.
TEST(ScanAheadStart, TinyFilesFirstThenHugeOnes)
{
    std::mt19937 random(31);
    std::vector<SourceFile> files;
    for (int i = 0; i < 30; ++i) files.push_back({numbered_name("t", i, ".prg"), random_source(random, 5)});
    for (int i = 0; i < 6; ++i) files.push_back({numbered_name("h", i, ".prg"), big_source(i, 700 * 1024)});
    int64_t ahead = 0;
    ScanResult one_at_a_time = scan_with_workers(0, files, {"*.prg"}, ahead);
    size_t stretch = first_stretch(scan_order(one_at_a_time.tags), files);
    ASSERT_LT(stretch, files.size());
    for (int workers : {1, 3, 8}) {
        ScanResult result = scan_with_workers(workers, files, {"*.prg"}, ahead, tool_start);
        EXPECT_EQ(result.tags, one_at_a_time.tags) << workers << " workers";
        EXPECT_EQ(result.records, one_at_a_time.records);
        EXPECT_EQ(result.files_opened, 36);
        EXPECT_EQ(ahead, static_cast<int64_t>(files.size() - stretch)) << workers << " workers";
    }
}

TEST(ScanAheadStart, ASmallSpecIsScannedOnTheMainThreadAlone)
{
    std::mt19937 random(5);
    std::vector<SourceFile> files;
    for (int i = 0; i < 20; ++i) files.push_back({numbered_name("s", i, ".c"), random_source(random, 100)});
    int64_t ahead = 0;
    ScanResult one_at_a_time = scan_with_workers(0, files, {"*.c"}, ahead);
    ScanResult result = scan_with_workers(8, files, {"*.c"}, ahead, tool_start);
    EXPECT_EQ(result.tags, one_at_a_time.tags);
    EXPECT_EQ(result.records, one_at_a_time.records);
    EXPECT_EQ(ahead, 0);
}

// A file spec just past the work of one worker: its last files are scanned on
// the main thread when they hold too little work for a thread, ahead when
// they hold enough.
TEST(ScanAheadStart, TheLastFewFilesOfASpecStartNoWorker)
{
    struct Case {
        int file_count;
        bool ahead;
    };
    for (Case c : {Case{12, false}, Case{20, true}}) {
        std::vector<SourceFile> files;
        for (int i = 0; i < c.file_count; ++i) files.push_back({numbered_name("m", i, ".prg"), big_source(i, 100 * 1024)});
        int64_t ahead = 0;
        ScanResult one_at_a_time = scan_with_workers(0, files, {"*.prg"}, ahead);
        size_t stretch = first_stretch(scan_order(one_at_a_time.tags), files);
        ASSERT_EQ(stretch, 9u);
        ScanResult result = scan_with_workers(8, files, {"*.prg"}, ahead, tool_start);
        EXPECT_EQ(result.tags, one_at_a_time.tags) << c.file_count << " files";
        EXPECT_EQ(result.records, one_at_a_time.records);
        EXPECT_EQ(ahead, c.ahead ? c.file_count - 9 : 0) << c.file_count << " files";
    }
}

// A file a worker would hand back (a link to the tags file, one of too
// many records), met while the main thread still scans alone or after the
// workers started: it is read in its turn either way.
TEST(ScanAheadStart, HandedBackBeforeOrAfterTheStart)
{
    std::mt19937 random(17);
    std::vector<SourceFile> files;
    for (int i = 0; i < 40; ++i) files.push_back({numbered_name("t", i, ".prg"), random_source(random, 5)});
    files.push_back({"tags_link.prg", "", "tags"});
    files.push_back({"many.prg", many_records()});
    for (int i = 0; i < 4; ++i) files.push_back({numbered_name("h", i, ".prg"), big_source(i, 600 * 1024)});
    int64_t ahead = 0;
    ScanResult one_at_a_time = scan_with_workers(0, files, {"*.prg"}, ahead);
    std::vector<std::string> order = scan_order(one_at_a_time.tags);
    size_t stretch = first_stretch(order, files);
    // The two odd files are scanned on the main thread wherever they come.
    size_t odd_after_stretch = 0;
    for (size_t i = stretch; i < order.size(); ++i)
        if (order[i] == "tags_link.prg" || order[i] == "many.prg") odd_after_stretch += 1;
    for (int workers : {1, 4}) {
        ScanResult result = scan_with_workers(workers, files, {"*.prg"}, ahead, tool_start);
        EXPECT_EQ(result.tags, one_at_a_time.tags) << workers << " workers";
        EXPECT_EQ(result.records, one_at_a_time.records);
        EXPECT_EQ(result.files_opened, static_cast<int64_t>(files.size()));
        // After a handed-back file the workers go on; at each stop the file
        // a worker was in the middle of may be scanned here.
        int64_t most = static_cast<int64_t>(files.size() - stretch - odd_after_stretch);
        EXPECT_LE(ahead, most);
        EXPECT_GE(ahead, most - static_cast<int64_t>(odd_after_stretch) * workers);
    }
}

}  // namespace
