// Splits a line into tokens on demand, each request naming its delimiters.
#pragma once

#include <array>
#include <cstddef>

struct DelimiterSet {
    std::array<bool, 256> is_delimiter{};
    std::array<bool, 256> ends_token{};  // a delimiter, or the NUL that ends the line
};

// Blank, tab, line feed and carriage return: the delimiters of every token.
extern const DelimiterSet word_delimiters;
// The same and '(': the delimiters of the name after a definition keyword.
extern const DelimiterSet name_delimiters;

struct Token {
    const char* text = nullptr;  // nullptr when there was no token
    size_t len = 0;
    bool present() const { return text != nullptr; }
};

struct Tokenizer {
    const char* pos;  // next character to look at; the line is NUL-terminated
    // When set, bytes up to here may be loaded sixteen at a time (the end of
    // the line's buffer, past its NUL); otherwise only up to the NUL.
    const char* readable_end = nullptr;
};

// Skips leading delimiters, takes the token up to the next delimiter and
// consumes that delimiter.  Yields no token when only delimiters remain.
Token next_token(Tokenizer& tokenizer, const DelimiterSet& delimiters);
