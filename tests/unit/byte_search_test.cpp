// The vector byte searches, the reader's and the scanner's, against plain one-byte-at-a-time answers, for
// every length around the 16-byte loads and every position of the byte
// looked for, so that a search that loads too far, skips the overlapped
// tail or reports the wrong byte fails here.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/byte_search.h"
#include "scan/source_search.h"

namespace {

const char* plain_find(const char* start, size_t len, const char* wanted, size_t wanted_len)
{
    for (size_t i = 0; i < len; ++i)
        if (memchr(wanted, start[i], wanted_len)) return start + i;
    return nullptr;
}

const char* plain_pair(const char* start, size_t len, char first, char second)
{
    for (size_t i = 0; i + 1 < len; ++i)
        if (start[i] == first && start[i + 1] == second) return start + i;
    return nullptr;
}

unsigned plain_marks(const char* start, size_t len)
{
    unsigned marks = 0;
    for (size_t i = 0; i < len; ++i) {
        char c = start[i];
        if (c == '/') marks |= line_mark_slash;
        if (c == '{' || c == '}') marks |= line_mark_brace | line_mark_detector;
        if (c == '(' || c == ';' || c == '#') marks |= line_mark_detector;
    }
    return marks;
}

// A buffer of exactly the text's bytes on the heap, so that a load past its
// end is caught by the address sanitizer build.
struct ExactBuffer {
    std::unique_ptr<char[]> bytes;
    explicit ExactBuffer(const std::string& text) : bytes(new char[text.size() ? text.size() : 1])
    {
        memcpy(bytes.get(), text.data(), text.size());
    }
};

struct SearchCase {
    const char* name;
    const char* (*search)(const char*, size_t);
    const char* wanted;
    size_t wanted_len;
};

const char* line_special(const char* s, size_t n) { return find_line_special(s, n); }
const char* detector_char(const char* s, size_t n) { return find_c_detector_char(s, n); }
const char* brace(const char* s, size_t n) { return find_brace(s, n); }

const SearchCase search_cases[] = {
    {"line_special", line_special, "\n\r\x1a\0", 4},
    {"detector_char", detector_char, "({};#", 5},
    {"brace", brace, "{}", 2},
};

}  // namespace

TEST(ByteSearch, EachWantedByteFoundAtEveryPositionOfEveryLength)
{
    for (const SearchCase& search : search_cases) {
        for (size_t len = 0; len <= 50; ++len) {
            for (size_t w = 0; w < search.wanted_len; ++w) {
                for (size_t at = 0; at <= len; ++at) {
                    std::string text(len, 'a');
                    if (at < len) text[at] = search.wanted[w];
                    // A decoy just past the run must never be reported.
                    ExactBuffer buffer(text + search.wanted[w]);
                    const char* found = search.search(buffer.bytes.get(), len);
                    const char* expected = plain_find(buffer.bytes.get(), len, search.wanted, search.wanted_len);
                    ASSERT_EQ(found, expected) << search.name << " len " << len << " at " << at << " byte "
                                               << static_cast<int>(search.wanted[w]);
                }
            }
        }
    }
}

TEST(ByteSearch, FirstOfSeveralIsReported)
{
    std::string text = std::string(20, 'x') + "}" + std::string(7, 'x') + "(" + std::string(3, 'x') + "\n";
    ExactBuffer buffer(text);
    const char* base = buffer.bytes.get();
    EXPECT_EQ(find_c_detector_char(base, text.size()), base + 20);
    EXPECT_EQ(find_brace(base, text.size()), base + 20);
    EXPECT_EQ(find_line_special(base, text.size()), base + text.size() - 1);
    // High bytes are never mistaken for the ASCII characters looked for.
    std::string high(40, '\xfb');
    ExactBuffer high_buffer(high);
    EXPECT_EQ(find_c_detector_char(high_buffer.bytes.get(), high.size()), nullptr);
    EXPECT_EQ(find_line_special(high_buffer.bytes.get(), high.size()), nullptr);
}

TEST(ByteSearch, PairFoundOnlyWhenBothBytesLieWithinTheRun)
{
    for (size_t len = 0; len <= 40; ++len) {
        for (size_t at = 0; at < len; ++at) {
            std::string text(len, '*');  // stars everywhere: only the slash decides
            text[at] = '/';
            ExactBuffer buffer(text);
            const char* base = buffer.bytes.get();
            ASSERT_EQ(find_byte_pair(base, len, '/', '*'), plain_pair(base, len, '/', '*'))
                << "len " << len << " at " << at;
            ASSERT_EQ(find_byte_pair(base, len, '*', '/'), plain_pair(base, len, '*', '/'))
                << "len " << len << " at " << at;
        }
    }
    // A first byte at the very end has no second byte to pair with.
    EXPECT_EQ(find_byte_pair("ab/", 3, '/', '*'), nullptr);
    EXPECT_EQ(find_byte_pair("/*", 1, '/', '*'), nullptr);
}

// The comment marks as the line rules look for them.
struct PairCase {
    const char* text;
    const char* pair;
    int expected;  // offset of the match, -1 for none
};

const PairCase comment_mark_cases[] = {
    {"*", "*/", -1},
    {"a /* b */ c", "/*", 2},
    {"a /* b */ c", "*/", 7},
    {"*/ x */", "*/", 0},
    {"/*/", "*/", 1},
    {"**/", "*/", 1},
    {"x\xE4/*", "/*", 2},
};

TEST(ByteSearch, CommentMarksFoundAtTheirFirstOccurrence)
{
    for (const PairCase& c : comment_mark_cases) {
        SCOPED_TRACE(::testing::Message() << "text=\"" << c.text << "\" pair=\"" << c.pair << "\"");
        const char* found = find_byte_pair(c.text, strlen(c.text), c.pair[0], c.pair[1]);
        EXPECT_EQ(found, c.expected < 0 ? nullptr : c.text + c.expected);
    }
}

TEST(ByteSearch, LineEndSearchMarksOnlyTheBytesBeforeTheLineEnd)
{
    // A mark byte before the line end counts; one after it belongs to the
    // next line and must not.
    const char interesting[] = "/{}(;#";
    for (size_t len = 1; len <= 40; ++len) {
        for (size_t end_at = 0; end_at <= len; ++end_at) {
            for (size_t at = 0; at < len; ++at) {
                if (at == end_at) continue;
                for (char c : std::string(interesting)) {
                    std::string text(len, 'q');
                    text[at] = c;
                    if (end_at < len) text[end_at] = '\n';
                    ExactBuffer buffer(text);
                    const char* base = buffer.bytes.get();
                    unsigned marks = 0;
                    const char* found = find_line_special_marking(base, len, marks);
                    ASSERT_EQ(found, find_line_special(base, len)) << "len " << len << " end " << end_at;
                    size_t line_len = found ? static_cast<size_t>(found - base) : len;
                    ASSERT_EQ(marks, plain_marks(base, line_len))
                        << "len " << len << " end " << end_at << " at " << at << " char " << c;
                }
            }
        }
    }
}

// Counts over runs of every length up to past three vector steps, with the
// byte at every mask position and a decoy just past the run.
TEST(ByteSearch, CountOfOneByteAtEveryPositionOfEveryLength)
{
    for (size_t len = 0; len <= 50; ++len) {
        for (size_t step = 1; step <= 5; ++step) {
            std::string text(len, 'a');
            size_t expected = 0;
            for (size_t at = step - 1; at < len; at += step, ++expected) text[at] = '\n';
            ExactBuffer buffer(text + '\n');
            ASSERT_EQ(count_byte(buffer.bytes.get(), len, '\n'), expected) << "len " << len << " step " << step;
        }
    }
    // Long enough for the vector counters to be summed and begun again.
    for (size_t len : {size_t{16 * 255}, size_t{16 * 255 + 1}, size_t{16 * 256 + 15}, size_t{70000}}) {
        std::string all(len, '\n');
        ExactBuffer buffer(all);
        ASSERT_EQ(count_byte(buffer.bytes.get(), len, '\n'), len);
    }
}
