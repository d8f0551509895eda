// The scanner's character and string tests: identifier characters, whole
// identifiers and the case-blind prefix test.
#include <cstring>
#include <gtest/gtest.h>

#include "scan/char_tests.h"

namespace {

// The colon and the tilde belong to the set so that a qualified name such as Stack::~Stack counts
// as one identifier.
constexpr const char* identifier_chars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_:~";

TEST(IsIdentChar, EveryByteValue)
{
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int value = 0; value < 256; ++value) {
        // Zero is ruled out first because strchr also finds the string's terminating null, which
        // would make byte 0 an expected identifier character.
        bool expected = value != 0 && strchr(identifier_chars, value) != nullptr;
        SCOPED_TRACE(::testing::Message() << "byte " << value);
        EXPECT_EQ(is_ident_char(static_cast<char>(value)), expected);
    }
}

struct IdentifierCase {
    const char* text;
    bool expected;
};

const IdentifierCase identifier_cases[] = {
    {"", true},
    {"Main", true},
    {"_start", true},
    {"a1", true},
    {"Stack::push", true},
    {"Stack::~Stack", true},
    {"x.y", false},
    {"x)", false},
    {"Calc(", false},
    {"a b", false},
    {"a-b", false},
    {"\xE4", false},
    {"name\xFF", false},
    {"$x", false},
};

TEST(IsIdentifier, WholeString)
{
    for (const IdentifierCase& c : identifier_cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_identifier(c.text, strlen(c.text)), c.expected);
    }
}

TEST(IsIdentifier, OnlyTheGivenLengthCounts)
{
    // The dot at index 1 is outside a length of 1 but inside a length of 2. With length 0 no
    // character is looked at, so even "(" passes, like the empty string in the table.
    EXPECT_TRUE(is_identifier("x.y", 1));
    EXPECT_FALSE(is_identifier("x.y", 2));
    EXPECT_TRUE(is_identifier("Calc(a, b)", 4));
    EXPECT_TRUE(is_identifier("(", 0));
}

struct PrefixCase {
    const char* text;
    const char* prefix;
    bool expected;
};

// Both sides fold, so the prefix may be in either case. The last three rows pair bytes that differ
// by 0x20 just as letters do (0x7B and 0x5B, for one), so folding by clearing that bit without a
// range check would fail them.
const PrefixCase prefix_cases[] = {
    {"STATIC", "STAT", true},
    {"Static", "STAT", true},
    {"static", "STAT", true},
    {"STATUS", "STAT", true},
    {"stat", "STAT", true},
    {"sTaT", "stat", true},
    {"STA", "STAT", false},
    {"", "STAT", false},
    {"SATT", "STAT", false},
    {"XSTAT", "STAT", false},
    {"anything", "", true},
    {"", "", true},
    // Only a..z map to A..Z: '{' is not '['.
    {"{", "[", false},
    {"`", "@", false},
    {"\xE4", "\xC4", false},
};

TEST(PrefixEqualsNocase, FirstCharactersOfText)
{
    for (const PrefixCase& c : prefix_cases) {
        SCOPED_TRACE(::testing::Message() << "text=\"" << c.text << "\" prefix=\"" << c.prefix
                                          << "\"");
        EXPECT_EQ(prefix_equals_nocase(c.text, strlen(c.text), c.prefix), c.expected);
    }
}

TEST(PrefixEqualsNocase, TokenShorterThanPrefixInsideALongerLine)
{
    // "STA" is the token; the characters after it belong to the next word.
    EXPECT_FALSE(prefix_equals_nocase("STA TUS", 3, "STAT"));
    EXPECT_TRUE(prefix_equals_nocase("STATUS FUNC Go", 6, "STAT"));
    // The text holds the whole prefix, but a length of 0 is shorter than its four characters, so
    // the length must decide before the characters do.
    EXPECT_FALSE(prefix_equals_nocase("STAT", 0, "STAT"));
}

}  // namespace
