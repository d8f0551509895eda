// The tokeniser's sixteen-byte path for lines in a scan buffer, against its
// one-byte path: lines of every length with words at every place, and stale
// bytes left after the line's NUL by an earlier, longer line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scan/scan_context.h"
#include "scan/tokenizer.h"

namespace {

std::vector<std::string> words_of(Tokenizer tokenizer)
{
    std::vector<std::string> words;
    for (int i = 0; i < 200; ++i) {
        Token token = next_token(tokenizer, word_delimiters);
        if (!token.present()) break;
        words.emplace_back(token.text, token.len);
    }
    return words;
}

// Fills the buffer with stale text, then puts the line at its start.
void place_line(std::vector<char>& buffer, const std::string& line)
{
    memset(buffer.data(), 'Z', buffer.size());
    memcpy(buffer.data(), line.c_str(), line.size() + 1);
}

}  // namespace

TEST(TokenizerInBuffer, SameWordsAsTheOneBytePath)
{
    std::vector<char> buffer(scan_buffer_size);
    const std::string fillers[] = {" ", "\t", " \t ", "\r", std::string(17, ' '), std::string(40, '\t')};
    for (size_t lead = 0; lead < 40; ++lead) {
        for (size_t word_len = 1; word_len < 40; word_len += 3) {
            for (const std::string& gap : fillers) {
                std::string line = std::string(lead, ' ') + std::string(word_len, 'w') + gap + "PROC" + gap;
                place_line(buffer, line);
                std::vector<std::string> expected = words_of(Tokenizer{line.c_str()});
                std::vector<std::string> vector_words =
                    words_of(Tokenizer{buffer.data(), buffer.data() + buffer.size()});
                ASSERT_EQ(vector_words, expected) << "lead " << lead << " word " << word_len;
            }
        }
    }
}

TEST(TokenizerInBuffer, StopsAtTheNulWhateverFollowsIt)
{
    std::vector<char> buffer(scan_buffer_size);
    place_line(buffer, "   FUNCTION");
    std::vector<std::string> words = words_of(Tokenizer{buffer.data(), buffer.data() + buffer.size()});
    ASSERT_EQ(words, std::vector<std::string>{"FUNCTION"});
    place_line(buffer, "          ");
    EXPECT_TRUE(words_of(Tokenizer{buffer.data(), buffer.data() + buffer.size()}).empty());
}

TEST(TokenizerInBuffer, LineEndingAtTheBufferEnd)
{
    // A line of the longest length that a read gives, close to the end of
    // the buffer, where only one-byte steps are allowed.
    std::vector<char> buffer(scan_buffer_size);
    std::string line = std::string(990, ' ') + "SUB Init";
    line.resize(line_read_limit, ' ');
    place_line(buffer, line);
    std::vector<std::string> words = words_of(Tokenizer{buffer.data(), buffer.data() + buffer.size()});
    EXPECT_EQ(words, (std::vector<std::string>{"SUB", "Init"}));
}
