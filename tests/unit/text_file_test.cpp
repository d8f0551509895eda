// The text-mode streams on real files: CR dropped and Ctrl-Z ending the text
// on reading, 999-character reads, LF stored as CR LF on writing, appending
// where the text ends, and write failures surfacing at the flush.
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "process.h"

namespace {

constexpr size_t read_limit = 999;

// Every line read of at most read_limit characters, until the first empty read.
std::vector<std::string> read_lines(const std::string& path)
{
    std::vector<std::string> lines;
    TextFile file;
    if (!text_open(file, path.c_str(), OpenMode::read)) {
        ADD_FAILURE() << "cannot open " << path;
        return lines;
    }
    char buf[read_limit + 1];
    while (size_t len = text_read_line(file, buf, read_limit)) {
        EXPECT_EQ(buf[len], '\0');
        lines.emplace_back(buf, len);
    }
    EXPECT_TRUE(text_close(file));
    return lines;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

const std::string nul_line("ab\0cd\n", 6);

const ReadCase read_cases[] = {
    {"line feed kept", "abc\ndef\n", {"abc\n", "def\n"}},
    {"CR LF", "abc\r\ndef\r\n", {"abc\n", "def\n"}},
    {"every CR dropped", "a\rb\r\r\nc\r", {"ab\n", "c"}},
    {"last line without LF", "ab\ncd", {"ab\n", "cd"}},
    {"empty lines", "\n\r\n\n", {"\n", "\n", "\n"}},
    {"empty file", "", {}},
    {"Ctrl-Z ends the text", "ab\ncd\x1A" "ef\ngh\n", {"ab\n", "cd"}},
    {"Ctrl-Z at the start", "\x1A" "ab\n", {}},
    {"Ctrl-Z after CR", "ab\r\x1A\n", {"ab"}},
    {"NUL inside a line", nul_line + "ef\n", {nul_line, "ef\n"}},
    // After a NUL the rest of the line is taken in bulk: CRs still dropped,
    // a Ctrl-Z still ending the text, the 999 characters still counted.
    {"NULs, CRs and Ctrl-Z after a NUL", std::string("a\0b\0\0c\r\r\rd\r\ne\0\x1A" "f\n", 17),
     {std::string("a\0b\0\0cd\n", 8), std::string("e\0", 2)}},
    {"NULs and CRs in a long line", std::string(400, '\0') + std::string(10, '\r') + std::string(700, '\0') + "x\n",
     {std::string(999, '\0'), std::string(101, '\0') + "x\n"}},
    {"2,500 characters", std::string(2499, 'x') + "\n",
     {std::string(999, 'x'), std::string(999, 'x'), std::string(501, 'x') + "\n"}},
    {"999 characters and LF", std::string(999, 'y') + "\nz\n", {std::string(999, 'y'), "\n", "z\n"}},
    {"998 characters and LF", std::string(998, 'y') + "\n", {std::string(998, 'y') + "\n"}},
    // CRs do not count towards the 999 characters of a read.
    {"CRs in a long line", std::string(500, 'a') + std::string(10, '\r') + std::string(499, 'b') + "c\n",
     {std::string(500, 'a') + std::string(499, 'b'), "c\n"}},
};

TEST(TextRead, Lines)
{
    for (const ReadCase& c : read_cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_file(dir.file("in"), c.bytes);
        EXPECT_EQ(read_lines(dir.file("in")), c.lines);
    }
}

TEST(TextRead, CarriageReturnAndLineFeedAcrossTheBufferBoundary)
{
    // The CR of a CR LF is the last byte of the first buffer full.
    std::string first(text_buffer_size - 1, 'a');
    for (size_t i = 500; i < first.size(); i += 501) first[i] = '\n';
    std::string bytes = first + "\r\nlast\r\n";
    std::vector<std::string> expected;
    std::string text = first + "\nlast\n";
    for (size_t start = 0; start < text.size();) {
        size_t lf = text.find('\n', start);
        size_t end = std::min(lf + 1, start + read_limit);
        expected.push_back(text.substr(start, end - start));
        start = end;
    }
    TempDir dir;
    write_file(dir.file("in"), bytes);
    std::vector<std::string> lines = read_lines(dir.file("in"));
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(lines.back(), "last\n");
}

TEST(TextRead, TextEndOffsetPointsAtTheCtrlZ)
{
    struct EndCase {
        const char* name;
        std::string bytes;
        int64_t offset;
    };
    const EndCase cases[] = {
        {"early", "ab\r\ncd\x1Ajunk\r\n", 6},
        {"first byte", "\x1A" "ab", 0},
        {"beyond the first buffer full",
         std::string(text_buffer_size + 10, 'x') + "\x1A" "tail", int64_t(text_buffer_size) + 10},
        {"no Ctrl-Z: the end of the file", "ab\r\ncd", 6},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        write_file(dir.file("in"), c.bytes);
        TextFile file;
        ASSERT_TRUE(text_open(file, dir.file("in").c_str(), OpenMode::read));
        std::string line;
        while (text_read_whole_line(file, line)) {
        }
        EXPECT_EQ(file.text_end_offset(), c.offset);
        text_close(file);
    }
}

TEST(TextRead, WholeLinesWhateverTheirLength)
{
    std::string long_line(3000, 'L');
    std::string huge_line(text_buffer_size + 5, 'H');
    TempDir dir;
    write_file(dir.file("in"), long_line + "\r\nshort\r\n" + huge_line + "\nno end");
    TextFile file;
    ASSERT_TRUE(text_open(file, dir.file("in").c_str(), OpenMode::read));
    std::string line;
    ASSERT_TRUE(text_read_whole_line(file, line));
    EXPECT_EQ(line, long_line + "\n");
    ASSERT_TRUE(text_read_whole_line(file, line));
    EXPECT_EQ(line, "short\n");
    ASSERT_TRUE(text_read_whole_line(file, line));
    EXPECT_EQ(line, huge_line + "\n");
    ASSERT_TRUE(text_read_whole_line(file, line));
    EXPECT_EQ(line, "no end");
    EXPECT_FALSE(text_read_whole_line(file, line));
    EXPECT_TRUE(line.empty());
    text_close(file);
}

// The read cases and texts longer than the read buffer: lines ending in
// LF, CR LF and stray CRs, runs of CRs across the sixteen-byte steps in
// which a whole buffer's read drops them, and Ctrl-Zs inside such reads.
std::vector<std::string> long_and_short_texts()
{
    std::string long_text;
    for (int i = 0; long_text.size() < 3 * text_buffer_size; ++i)
        long_text += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\n") + (i % 7 ? "" : "\r");
    std::vector<std::string> inputs;
    for (const ReadCase& c : read_cases) inputs.push_back(c.bytes);
    inputs.push_back(long_text);
    inputs.push_back(long_text + "\x1A" + "after the end\n");
    std::string carriage_returns;
    for (int i = 0; carriage_returns.size() < 2 * text_buffer_size + 100; ++i)
        carriage_returns += std::string(static_cast<size_t>(i % 19), 'c') + std::string(static_cast<size_t>(i % 5), '\r') + "\n";
    inputs.push_back(carriage_returns);
    inputs.push_back(carriage_returns.substr(0, text_buffer_size + 3) + "\r\x1A\r\n" + carriage_returns);
    inputs.push_back(std::string(text_buffer_size + 17, '\r'));
    // One line longer than the buffer, ended or left open, with CRs after it.
    inputs.push_back("a\n" + std::string(text_buffer_size + 40, 'x') + "\r\r");
    inputs.push_back("a\n" + std::string(text_buffer_size + 40, 'x') + "\r\n\r");
    inputs.push_back(std::string(text_buffer_size - 1, 'y') + "\n" + "\x1A");
    // A block of nothing but CRs after a line left open in the block before.
    inputs.push_back("a\n" + std::string(text_buffer_size - 2, 'x') + std::string(30, '\r'));
    return inputs;
}

// The whole text read in one go holds what the line reads give, back to
// back, across buffer boundaries and whatever the room given.
TEST(TextRead, TheWholeTextAsTheLineReadsGiveIt)
{
    std::vector<std::string> inputs = long_and_short_texts();
    for (const std::string& bytes : inputs) {
        TempDir dir;
        write_file(dir.file("in"), bytes);
        std::string expected;
        TextFile lines;
        ASSERT_TRUE(text_open(lines, dir.file("in").c_str(), OpenMode::read));
        std::string line;
        while (text_read_whole_line(lines, line)) expected += line;
        int64_t expected_end = lines.text_end_offset();
        bool expected_ctrl_z = lines.ended_at_ctrl_z();
        text_close(lines);
        for (size_t room : {size_t{1}, size_t{7}, text_buffer_size - 1, text_buffer_size, text_buffer_size + 5,
                            size_t{1} << 20}) {
            TextFile file;
            ASSERT_TRUE(text_open(file, dir.file("in").c_str(), OpenMode::read));
            EXPECT_EQ(text_file_size(file), static_cast<int64_t>(bytes.size()));
            std::string text;
            std::vector<char> buf(room);
            while (size_t n = text_read_text(file, buf.data(), room)) text.append(buf.data(), n);
            EXPECT_EQ(text, expected) << "room " << room;
            EXPECT_EQ(file.text_end_offset(), expected_end) << "room " << room;
            EXPECT_EQ(file.ended_at_ctrl_z(), expected_ctrl_z) << "room " << room;
            text_close(file);
        }
    }
}

// The count of lines is what reading the text line by line finds: a line
// for every line feed and one for text left after the last, and the stream
// ends where the line reads end it.
TEST(TextRead, LinesCountedAsTheLineReadsFindThem)
{
    for (const std::string& bytes : long_and_short_texts()) {
        TempDir dir;
        write_file(dir.file("in"), bytes);
        TextFile lines;
        ASSERT_TRUE(text_open(lines, dir.file("in").c_str(), OpenMode::read));
        int64_t expected = 0;
        bool open = false;
        char buf[read_limit + 1];
        while (size_t len = text_read_line(lines, buf, read_limit)) {
            expected += buf[len - 1] == '\n';
            open = buf[len - 1] != '\n';
        }
        TextFile file;
        ASSERT_TRUE(text_open(file, dir.file("in").c_str(), OpenMode::read));
        TextLineCount count;
        while (text_count_lines(file, count)) {
        }
        std::string shown = bytes.substr(0, 40);
        EXPECT_EQ(count.ended, expected) << shown;
        EXPECT_EQ(count.last_open, open) << shown;
        EXPECT_EQ(file.text_end_offset(), lines.text_end_offset()) << shown;
        EXPECT_EQ(file.ended_at_ctrl_z(), lines.ended_at_ctrl_z()) << shown;
        EXPECT_EQ(file.read_error(), 0);
        text_close(lines);
        text_close(file);
    }
}

// Opening for regular files only refuses a pipe at once (no writer is
// waited for), a directory and a device, and reads a regular file or a
// link to one.
TEST(TextRead, RegularOnlyOpenRefusesEverythingElse)
{
    TempDir dir;
    write_file(dir.file("plain"), "one\r\n");
    ASSERT_EQ(symlink("plain", dir.file("link").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool opens;
    };
    const Case cases[] = {{dir.file("plain"), true}, {dir.file("link"), true}, {dir.file("pipe"), false},
                          {dir.path, false},         {"/dev/null", false},     {dir.file("missing"), false}};
    for (const Case& c : cases) {
        TextFile file;
        EXPECT_EQ(text_open(file, c.path.c_str(), OpenMode::read_regular), c.opens) << c.path;
        if (!c.opens) {
            EXPECT_FALSE(file.is_open()) << c.path;
            continue;
        }
        char buf[read_limit + 1];
        EXPECT_EQ(text_read_line(file, buf, read_limit), 4u);
        EXPECT_STREQ(buf, "one\n");
        FileIdentity identity, again;
        EXPECT_TRUE(text_identity(file, identity));
        EXPECT_TRUE(text_close(file));
        ASSERT_TRUE(text_open(file, dir.file("plain").c_str(), OpenMode::read));
        EXPECT_TRUE(text_identity(file, again));
        EXPECT_TRUE(again == identity) << c.path;
        EXPECT_TRUE(text_close(file));
    }
}

TEST(TextRead, OpeningAMissingFileFails)
{
    TempDir dir;
    TextFile file;
    errno = 0;
    EXPECT_FALSE(text_open(file, dir.file("missing").c_str(), OpenMode::read));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(file.is_open());
}

struct WriteCase {
    const char* name;
    std::vector<std::string> writes;
    std::string bytes;
};

const WriteCase write_cases[] = {
    {"LF becomes CR LF", {"a\tb\tc\n", "d\n"}, "a\tb\tc\r\nd\r\n"},
    {"no LF, nothing added", {"abc"}, "abc"},
    {"empty lines", {"\n\n"}, "\r\n\r\n"},
    {"a line in several writes", {"ab", "", "c\nd", "\n"}, "abc\r\nd\r\n"},
    {"CR written as it is", {"a\r\n"}, "a\r\r\n"},
};

// Written by text_write, or made by text_append_as_written (as on a scan
// worker) and written as it is.
TEST(TextWrite, LineFeedStoredAsCarriageReturnLineFeed)
{
    for (const WriteCase& c : write_cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TextFile file;
        ASSERT_TRUE(text_open(file, dir.file("out").c_str(), OpenMode::create_write));
        for (const std::string& text : c.writes) EXPECT_TRUE(text_write(file, text.data(), text.size()));
        EXPECT_TRUE(text_close(file));
        EXPECT_EQ(read_file(dir.file("out")), c.bytes);

        std::string made;
        for (const std::string& text : c.writes) text_append_as_written(made, text.data(), text.size());
        EXPECT_EQ(made, c.bytes);
        ASSERT_TRUE(text_open(file, dir.file("as_is").c_str(), OpenMode::create_write));
        EXPECT_TRUE(text_write_as_is(file, made.data(), made.size()));
        EXPECT_TRUE(text_close(file));
        EXPECT_EQ(read_file(dir.file("as_is")), c.bytes);
    }
}

// A line written with its line end, also where the line or its CR LF
// crosses the end of the buffer.
TEST(TextWrite, LinesWithTheirLineEnd)
{
    std::vector<std::string> lines = {"", "a", std::string(text_buffer_size - 3, 'x'), "b",
                                      std::string(text_buffer_size - 2, 'y'), std::string(2 * text_buffer_size + 5, 'z')};
    std::string expected;
    TempDir dir;
    TextFile file;
    ASSERT_TRUE(text_open(file, dir.file("out").c_str(), OpenMode::create_write));
    for (const std::string& line : lines) {
        EXPECT_TRUE(text_write_line(file, line.data(), line.size()));
        expected += line + "\r\n";
    }
    EXPECT_TRUE(text_close(file));
    EXPECT_EQ(read_file(dir.file("out")), expected);
}

TEST(TextWrite, MoreThanOneBufferFull)
{
    // Lines of 100 characters; the expansion to CR LF crosses the buffer's end.
    std::string text;
    std::string expected;
    for (size_t i = 0; text.size() < 3 * text_buffer_size; ++i) {
        std::string line = std::to_string(i) + std::string(99 - std::to_string(i).size(), '.');
        text += line + "\n";
        expected += line + "\r\n";
    }
    TempDir dir;
    TextFile file;
    ASSERT_TRUE(text_open(file, dir.file("out").c_str(), OpenMode::create_write));
    EXPECT_TRUE(text_write(file, text.data(), text.size()));
    EXPECT_TRUE(text_close(file));
    EXPECT_EQ(read_file(dir.file("out")), expected);
    // As it is, after a write that leaves the buffer part full.
    ASSERT_TRUE(text_open(file, dir.file("as_is").c_str(), OpenMode::create_write));
    EXPECT_TRUE(text_write(file, "x\n", 2));
    EXPECT_TRUE(text_write_as_is(file, expected.data(), expected.size()));
    EXPECT_TRUE(text_close(file));
    EXPECT_EQ(read_file(dir.file("as_is")), "x\r\n" + expected);
}

TEST(TextWrite, ReadBackThroughTheSameStreamAfterRewind)
{
    TempDir dir;
    write_file(dir.file("tags"), "old contents\r\n");
    TextFile file;
    ASSERT_TRUE(text_open(file, dir.file("tags").c_str(), OpenMode::create_update));
    const std::string records = "b\tB.PRG\t\na\tA.PRG\t\n";
    ASSERT_TRUE(text_write(file, records.data(), records.size()));
    ASSERT_TRUE(text_rewind(file));
    char buf[read_limit + 1];
    std::vector<std::string> lines;
    while (size_t len = text_read_line(file, buf, read_limit)) lines.emplace_back(buf, len);
    EXPECT_EQ(lines, (std::vector<std::string>{"b\tB.PRG\t\n", "a\tA.PRG\t\n"}));
    EXPECT_TRUE(text_close(file));
    EXPECT_EQ(read_file(dir.file("tags")), "b\tB.PRG\t\r\na\tA.PRG\t\r\n");
}

// A file handed to the disk as it is written holds the same bytes, at every
// length around the step of the hand-offs, and after a rewind that writes
// it again from its start (the hand-offs then go on from there).
TEST(TextWrite, HandedToTheDiskAsItIsWrittenHoldsTheSameBytes)
{
    const size_t step = static_cast<size_t>(text_write_back_step);
    for (size_t size : {size_t{0}, size_t{1}, step / 2 - 1, step / 2, step / 2 + 1, step - 1, step, 3 * step + 7}) {
        std::string text;
        for (size_t i = 0; text.size() < size; ++i) text += std::to_string(i) + (i % 7 ? " " : "\n");
        text.resize(size);
        std::string expected;
        for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
        for (bool rewound : {false, true}) {
            TempDir dir;
            TextFile file;
            ASSERT_TRUE(text_open(file, dir.file("out").c_str(), OpenMode::create_update));
            text_write_back_early(file);
            if (rewound) {
                std::string first(step + 5, 'r');
                ASSERT_TRUE(text_write(file, first.data(), first.size()));
                ASSERT_TRUE(text_rewind(file));
                expected.resize(std::max(expected.size(), first.size()), 'r');
            }
            EXPECT_TRUE(text_write(file, text.data(), text.size()));
            EXPECT_TRUE(text_close(file));
            EXPECT_EQ(read_file(dir.file("out")), expected) << size << (rewound ? " bytes over a rewind" : " bytes");
        }
    }
}

// A stream that has read its text up to a Ctrl-Z writes from the Ctrl-Z on,
// whether the text came through the read buffer or straight into the
// reader's room.
TEST(TextWrite, WritingAfterTheTextEndedAtACtrlZ)
{
    const std::string text = std::string(text_buffer_size + 900, 't') + "\r\n";
    const std::string after = "\x1A" "after\r\n";
    for (size_t room : {size_t{7}, size_t{1} << 20}) {
        TempDir dir;
        write_file(dir.file("tags"), text + after);
        TextFile file;
        ASSERT_TRUE(text_open(file, dir.file("tags").c_str(), OpenMode::update));
        std::vector<char> buf(room);
        size_t total = 0;
        while (size_t n = text_read_text(file, buf.data(), room)) total += n;
        EXPECT_EQ(total, text.size() - 1) << "room " << room;
        ASSERT_TRUE(text_write(file, "w\n", 2));
        EXPECT_TRUE(text_close(file));
        EXPECT_EQ(read_file(dir.file("tags")), text + "w\r\n" + after.substr(3)) << "room " << room;
    }
}

// Opens an existing file for update, reads it to the end of its text and
// positions there for appending.
void open_at_text_end(TextFile& file, const std::string& path)
{
    ASSERT_TRUE(text_open(file, path.c_str(), OpenMode::update));
    std::string line;
    while (text_read_whole_line(file, line)) {
    }
    ASSERT_GE(file.text_end_offset(), 0);
    ASSERT_TRUE(text_seek_for_append(file, file.text_end_offset()));
}

// A write, and what the file holds after it was flushed; nullptr: it is
// not flushed, and the close writes it out.
struct AppendStep {
    std::string text;
    const char* after_flush;
};

struct AppendCase {
    const char* what;
    std::string before;
    std::vector<AppendStep> steps;
    std::string after_close;
};

// What follows a Ctrl-Z is cut at the first write where the text ends, and
// only then: a stream that writes nothing leaves every byte.
const AppendCase append_cases[] = {
    {"writing cuts what follows the text end", "ab\r\ncd\x1Ajunk\r\n", {{"\nx\n", nullptr}}, "ab\r\ncd\r\nx\r\n"},
    {"only the first write cuts",
     "ab\r\n\x1A" "junk",
     {{"x\n", "ab\r\nx\r\n"}, {"y\n", "ab\r\nx\r\ny\r\n"}, {"z\n", nullptr}},
     "ab\r\nx\r\ny\r\nz\r\n"},
    {"nothing written, nothing cut", "ab\r\n\x1A" "junk", {}, "ab\r\n\x1A" "junk"},
};

TEST(TextAppend, WhatFollowsTheTextEndIsCutAtTheFirstWrite)
{
    for (const AppendCase& c : append_cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir.file("tags"), c.before);
        TextFile file;
        open_at_text_end(file, dir.file("tags"));
        for (const AppendStep& step : c.steps) {
            ASSERT_TRUE(text_write(file, step.text.data(), step.text.size()));
            if (!step.after_flush) continue;
            ASSERT_TRUE(text_flush(file));
            EXPECT_EQ(read_file(dir.file("tags")), step.after_flush);
        }
        EXPECT_TRUE(text_close(file));
        EXPECT_EQ(read_file(dir.file("tags")), c.after_close);
    }
}

TEST(TextAppend, AppendedLinesAreReadBackAfterRewind)
{
    TempDir dir;
    write_file(dir.file("tags"), "old\r\n\x1A");
    TextFile file;
    open_at_text_end(file, dir.file("tags"));
    ASSERT_TRUE(text_write(file, "new\n", 4));
    ASSERT_TRUE(text_rewind(file));
    std::string line;
    std::vector<std::string> lines;
    while (text_read_whole_line(file, line)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"old\n", "new\n"}));
    EXPECT_TRUE(text_close(file));
}

enum class FailsAt { write, flush, close };

struct FullDeviceCase {
    const char* what;
    std::vector<size_t> writes;  // their lengths, each of 'x' bytes
    bool flush;
    FailsAt fails_at;
};

const FullDeviceCase full_device_cases[] = {
    {"a record that fits in the buffer, at the flush", {15}, true, FailsAt::flush},
    {"without a flush, at the close", {2}, false, FailsAt::close},
    {"at a write that fills the buffer", {text_buffer_size, text_buffer_size}, false, FailsAt::write},
};

// A write failure shows where the buffer is written out, and is then
// remembered by every later write and by the close.
TEST(TextWriteFailure, FullDeviceFailsWhereTheBufferIsWrittenOut)
{
    for (const FullDeviceCase& c : full_device_cases) {
        SCOPED_TRACE(c.what);
        TextFile file;
        ASSERT_TRUE(text_open(file, "/dev/full", OpenMode::create_write));
        bool failed = false;
        for (size_t len : c.writes) {
            std::string text(len, 'x');
            errno = 0;
            if (!text_write(file, text.data(), text.size())) {
                EXPECT_EQ(errno, ENOSPC);
                failed = true;
                break;
            }
        }
        EXPECT_EQ(failed, c.fails_at == FailsAt::write);
        if (c.flush) {
            errno = 0;
            EXPECT_FALSE(text_flush(file));
            EXPECT_EQ(errno, ENOSPC);
        }
        if (c.fails_at != FailsAt::close) {
            errno = 0;
            EXPECT_FALSE(text_write(file, "x\n", 2));
            EXPECT_EQ(errno, ENOSPC);
        }
        errno = 0;
        EXPECT_FALSE(text_close(file));
        EXPECT_EQ(errno, ENOSPC);
    }
}

// Bytes written as they are fail where the buffer is written out, like
// text: at the write that finds it full, and at every one after.
TEST(TextWriteFailure, FullDeviceFailsTheWriteAsItIs)
{
    TextFile file;
    ASSERT_TRUE(text_open(file, "/dev/full", OpenMode::create_write));
    std::string text(text_buffer_size, 'x');
    EXPECT_TRUE(text_write_as_is(file, text.data(), text.size()));
    errno = 0;
    EXPECT_FALSE(text_write_as_is(file, "y\r\n", 3));
    EXPECT_EQ(errno, ENOSPC);
    errno = 0;
    EXPECT_FALSE(text_write_as_is(file, "y", 1));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(text_close(file));
}

// The hand-offs go on from wherever the stream writes next: after a full
// step, a rewind, a seek for appending, and a switch from reading.
TEST(TextWrite, HandOffsToTheDiskFollowTheWritePosition)
{
    const int64_t step = text_write_back_step;
    TempDir dir;
    TextFile file;
    ASSERT_TRUE(text_open(file, dir.file("out").c_str(), OpenMode::create_update));
    EXPECT_EQ(file.write_back_from(), -1);
    text_write_back_early(file);
    EXPECT_EQ(file.write_back_from(), 0);
    std::string text(static_cast<size_t>(step) + 10, 'w');
    ASSERT_TRUE(text_write(file, text.data(), text.size()));
    ASSERT_TRUE(text_flush(file));
    // Handed off in one piece once a step was written out, whatever the
    // buffer's pieces; less than a step is left.
    EXPECT_GE(file.write_back_from(), step);
    EXPECT_LE(file.write_back_from(), file.file_offset());
    EXPECT_LT(file.file_offset() - file.write_back_from(), step);
    ASSERT_TRUE(text_rewind(file));
    EXPECT_EQ(file.write_back_from(), 0);
    char line[16];
    ASSERT_EQ(text_read_line(file, line, 10), 10u);
    ASSERT_TRUE(text_write(file, "x", 1));
    EXPECT_EQ(file.write_back_from(), 10) << "writing after a read starts where the read stopped";
    ASSERT_TRUE(text_seek_for_append(file, 1000));
    EXPECT_EQ(file.write_back_from(), 1000);
    EXPECT_TRUE(text_close(file));
}

// Buffers of a thread that has ended go to the threads started after it.
TEST(TextBuffers, AnEndedThreadsBuffersGoToTheNextThread)
{
    TempDir dir;
    write_file(dir.file("in"), "line\r\n");
    text_free_pooled_buffers();
    // The read buffer a new thread's open takes; the thread then ends.
    auto buffer_of_a_new_thread = [&] {
        const char* buffer = nullptr;
        std::thread thread([&] {
            TextFile file;
            if (!text_open(file, dir.file("in").c_str(), OpenMode::read)) return;
            size_t len = 0;
            buffer = text_buffered(file, len);
            text_close(file);
            text_pool_spare_buffers();
        });
        thread.join();
        return buffer;
    };
    const char* first_buffer = buffer_of_a_new_thread();
    const char* second_buffer = buffer_of_a_new_thread();
    EXPECT_NE(first_buffer, nullptr);
    EXPECT_EQ(second_buffer, first_buffer);
    // Freed once: the sanitizer builds catch a second free.
    text_free_pooled_buffers();
    text_free_pooled_buffers();
}

// The abort path's close of every open stream writes out what each still
// buffers; a stream closed before has left the registry and is not reached.
TEST(TextOpenFiles, CloseAllWritesOutAndClosesEveryOpenStream)
{
    TempDir dir;
    write_file(dir.file("in"), "in\r\n");
    TextFile first;
    TextFile second;
    TextFile reading;
    ASSERT_TRUE(text_open(first, dir.file("first").c_str(), OpenMode::create_write));
    ASSERT_TRUE(text_open(second, dir.file("second").c_str(), OpenMode::create_update));
    ASSERT_TRUE(text_open(reading, dir.file("in").c_str(), OpenMode::read));
    {
        TextFile closed_before;
        ASSERT_TRUE(text_open(closed_before, dir.file("closed").c_str(), OpenMode::create_write));
        ASSERT_TRUE(text_write(closed_before, "c\n", 2));
        TextFileCloser closer{closed_before};
    }
    ASSERT_TRUE(text_write(first, "one\n", 4));
    ASSERT_TRUE(text_write(second, "two\n", 4));
    EXPECT_EQ(read_file(dir.file("first")), "") << "still buffered";
    text_close_all();
    EXPECT_FALSE(first.is_open());
    EXPECT_FALSE(second.is_open());
    EXPECT_FALSE(reading.is_open());
    EXPECT_EQ(read_file(dir.file("first")), "one\r\n");
    EXPECT_EQ(read_file(dir.file("second")), "two\r\n");
    EXPECT_EQ(read_file(dir.file("closed")), "c\r\n");
    text_close_all();  // nothing left open
}

// A hand-off to the disk is only advice: on a device that cannot take it
// (/dev/null takes the writes, not the hand-offs) nothing fails.
TEST(TextWrite, DeviceThatTakesNoHandOffToTheDiskStillWrites)
{
    TextFile file;
    ASSERT_TRUE(text_open(file, "/dev/null", OpenMode::create_write));
    text_write_back_early(file);
    std::string text(3 * static_cast<size_t>(text_write_back_step), 'x');
    EXPECT_TRUE(text_write(file, text.data(), text.size()));
    EXPECT_TRUE(text_close(file));
}

}  // namespace
