// compare_nocase and equals_nocase: the order of the tags file and the
// matching of words without regard to the case of ASCII letters.
#include <gtest/gtest.h>

#include "tagsfile/compare.h"

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

struct OrderCase {
    const char* a;
    const char* b;
    int expected;  // sign of compare_nocase(a, b)
};

const OrderCase order_cases[] = {
    {"Main", "MAIN", 0},
    {"main", "MAIN", 0},
    {"", "", 0},
    {"PROCEDURE", "procedure", 0},
    {"Calc", "Calculate", -1},
    {"_init", "abc", -1},
    // '_' lies between the upper- and lower-case letters: a plain byte
    // comparison would put ABC first.
    {"_init", "ABC", -1},
    {"[x", "A", -1},
    {"alpha", "Zeta", -1},
    {"a1", "ab", -1},
    {"9", "A", -1},
    // Only 'A'..'Z' fold: '@' and '`', '[' and '{' differ by 0x20 but are
    // not the same letter.
    {"@", "`", -1},
    {"[", "{", -1},
    // Bytes from 0x80 up order after every ASCII character, unsigned.
    {"a", "\x80", -1},
    {"Z", "\xE0", -1},
    {"z", "\xFF", -1},
    {"x\x7F", "x\x80", -1},
    {"\xC4", "\xE4", -1},
    // A proper beginning orders first.
    {"", "a", -1},
    {"Calc", "Calc\tMAIN.PRG\t", -1},
    {"tag", "TAGS", -1},
    // Whole records order by name, then file, then pattern.
    {"Main\tA.PRG\tPROCEDURE[ \\t]@Main\n", "main\tB.PRG\tPROCEDURE[ \\t]@Main\n", -1},
    {"Go\tMAIN.PRG\t\n", "Go\tMAIN.PRG\t(s)FUNC[ \\t]@Go\n", -1},
};

TEST(CompareNocase, OrdersBothWays)
{
    for (const OrderCase& c : order_cases) {
        SCOPED_TRACE(::testing::Message() << "a=\"" << c.a << "\" b=\"" << c.b << "\"");
        EXPECT_EQ(sign(compare_nocase(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(compare_nocase(c.b, c.a)), -c.expected);
    }
}

TEST(CompareNocase, EveryLetterEqualsItsOtherCase)
{
    for (char upper = 'A'; upper <= 'Z'; ++upper) {
        char a[] = {'x', upper, 'y', '\0'};
        char b[] = {'x', static_cast<char>(upper + ('a' - 'A')), 'y', '\0'};
        SCOPED_TRACE(a);
        EXPECT_EQ(compare_nocase(a, b), 0);
    }
}

struct EqualsCase {
    const char* text;
    size_t len;
    const char* word;
    bool expected;
};

const EqualsCase equals_cases[] = {
    {"PROCEDURE", 9, "procedure", true},
    {"Proc", 4, "PROC", true},
    // Only len characters of text count: a token inside a longer line.
    {"PROCEDURE Main", 9, "PROCEDURE", true},
    {"PROCEDURES", 9, "PROCEDURE", true},
    {"PROC", 4, "PROCEDURE", false},
    {"PROCEDURE", 9, "PROC", false},
    {"PROCE", 5, "PROC", false},
    {"", 0, "", true},
    {"x", 0, "", true},
    {"", 0, "PROC", false},
    {"[", 1, "{", false},
    {"\xC4", 1, "\xE4", false},
    {"\xE4", 1, "\xE4", true},
};

TEST(EqualsNocase, WholeWordOnly)
{
    for (const EqualsCase& c : equals_cases) {
        SCOPED_TRACE(::testing::Message() << "text=\"" << c.text << "\" len=" << c.len
                                          << " word=\"" << c.word << "\"");
        EXPECT_EQ(equals_nocase(c.text, c.len, c.word), c.expected);
    }
}

}  // namespace
