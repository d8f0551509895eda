// The tokeniser: tokens taken on demand, each request with its own set of
// delimiters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scan/tokenizer.h"

namespace {

// Checks that next_token hands out a line's tokens one request at a time. The first test pins both
// delimiter sets byte by byte. The table test sends a row's requests through one Tokenizer, whose
// position carries over between them, and the last two tests look at that position directly.
TEST(Tokenizer, DelimiterSets)
{
    for (int value = 0; value < 256; ++value) {
        // Byte 0 is expected in neither set, so the line's closing NUL does not count as a
        // delimiter.
        bool word = value == '\n' || value == ' ' || value == '\t' || value == '\r';
        bool name = word || value == '(';
        SCOPED_TRACE(::testing::Message() << "byte " << value);
        EXPECT_EQ(word_delimiters.is_delimiter[value], word);
        EXPECT_EQ(name_delimiters.is_delimiter[value], name);
    }
}

enum class Set { word, name };

struct TokenCase {
    const char* line;
    std::vector<Set> requests;
    std::vector<const char*> expected;  // nullptr: no token
};

std::string token_text(const Token& token)
{
    // The length is needed because a token is not NUL-terminated: it points into the line, and the
    // rest of the line follows it.
    return std::string(token.text, token.len);
}

// In "Calc((x" the first parenthesis ends "Calc" and is consumed; the second is skipped as a
// leading delimiter, which leaves "x".
const TokenCase token_cases[] = {
    {"PROCEDURE Main", {Set::word, Set::name, Set::word}, {"PROCEDURE", "Main", nullptr}},
    {"  \tPROCEDURE\t Main \r\n", {Set::word, Set::word, Set::word}, {"PROCEDURE", "Main", nullptr}},
    {"", {Set::word, Set::word}, {nullptr, nullptr}},
    {" \t\r\n ", {Set::word, Set::name}, {nullptr, nullptr}},
    {"FUNCTION", {Set::word, Set::name}, {"FUNCTION", nullptr}},
    // The parenthesis is skipped as a leading delimiter, and the closing
    // one stays with the name.
    {"FUNCTION (x)", {Set::word, Set::name}, {"FUNCTION", "x)"}},
    {"FUNCTION Calc(a, b)", {Set::word, Set::name, Set::word, Set::word, Set::word},
     {"FUNCTION", "Calc", "a,", "b)", nullptr}},
    // With the word delimiters the parenthesis is part of the token.
    {"FUNCTION Calc(a, b)", {Set::word, Set::word}, {"FUNCTION", "Calc(a,"}},
    {"Calc((x", {Set::name, Set::name, Set::name}, {"Calc", "x", nullptr}},
    {"main PROC NEAR", {Set::word, Set::word, Set::word, Set::word},
     {"main", "PROC", "NEAR", nullptr}},
    {"\xE4x\xFF y", {Set::word, Set::word}, {"\xE4x\xFF", "y"}},
    {"a\rb", {Set::word, Set::word}, {"a", "b"}},
};

TEST(Tokenizer, TokensInOrder)
{
    for (const TokenCase& c : token_cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(c.requests.size(), c.expected.size());
        Tokenizer tokenizer{c.line};
        for (size_t i = 0; i < c.requests.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "request " << i);
            const DelimiterSet& set = c.requests[i] == Set::word ? word_delimiters : name_delimiters;
            Token token = next_token(tokenizer, set);
            // Split off first, since comparing a std::string with a null char pointer is
            // undefined.
            if (c.expected[i] == nullptr) {
                EXPECT_FALSE(token.present());
            } else {
                ASSERT_TRUE(token.present());
                EXPECT_EQ(token_text(token), c.expected[i]);
            }
        }
    }
}

TEST(Tokenizer, ConsumesOneDelimiterAndLeavesTheLineUnchanged)
{
    const char line[] = "Calc(  a";
    Tokenizer tokenizer{line};
    Token name = next_token(tokenizer, name_delimiters);
    ASSERT_TRUE(name.present());
    EXPECT_EQ(name.text, line);
    EXPECT_EQ(name.len, 4u);
    // Four letters and the parenthesis make 5; the two spaces are left for the next request.
    EXPECT_EQ(tokenizer.pos, line + 5);
    EXPECT_STREQ(line, "Calc(  a");
}

TEST(Tokenizer, StaysAtTheEndAfterTheLastToken)
{
    const char line[] = "word";
    Tokenizer tokenizer{line};
    ASSERT_TRUE(next_token(tokenizer, word_delimiters).present());
    // The NUL ended this token and is not consumed, so the position is 4, not 5; going past it
    // would leave the array.
    EXPECT_EQ(tokenizer.pos, line + 4);
    EXPECT_FALSE(next_token(tokenizer, word_delimiters).present());
    EXPECT_FALSE(next_token(tokenizer, name_delimiters).present());
    EXPECT_EQ(tokenizer.pos, line + 4);
}

}  // namespace
