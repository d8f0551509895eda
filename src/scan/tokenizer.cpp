// The scanner's tokeniser; it leaves the line unchanged.
#include "scan/tokenizer.h"

#include <string>

#include "scan/vocabulary.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

DelimiterSet make_delimiters(std::string_view chars)
{
    DelimiterSet set;
    for (char c : chars) set.is_delimiter[static_cast<unsigned char>(c)] = true;
    set.ends_token = set.is_delimiter;
    set.ends_token[0] = true;
    return set;
}

}  // namespace

const DelimiterSet word_delimiters = make_delimiters(word_delimiter_chars);
const DelimiterSet name_delimiters = make_delimiters(std::string(word_delimiter_chars) + name_end_char);

#if defined(__SSE2__)
namespace {

static_assert(word_delimiter_chars.size() == 4, "the vector test below compares with each delimiter");

__m128i delimiter_hits(__m128i bytes)
{
    auto equals = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const std::string_view& d = word_delimiter_chars;
    return _mm_or_si128(_mm_or_si128(equals(d[0]), equals(d[1])), _mm_or_si128(equals(d[2]), equals(d[3])));
}

// The word tokens of a line whose buffer may be loaded past its NUL.
Token next_word_by_vector(Tokenizer& tokenizer)
{
    const char* p = tokenizer.pos;
    const char* limit = tokenizer.readable_end;
    for (;;) {
        if (limit - p < 16) {
            while (word_delimiters.is_delimiter[static_cast<unsigned char>(*p)]) ++p;
            break;
        }
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(delimiter_hits(bytes))) & 0xFFFFu;
        if (others) {
            p += __builtin_ctz(others);
            break;
        }
        p += 16;
    }
    if (!*p) {
        tokenizer.pos = p;
        return Token{};
    }
    const char* start = p;
    for (;;) {
        if (limit - p < 16) {
            while (!word_delimiters.ends_token[static_cast<unsigned char>(*p)]) ++p;
            break;
        }
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i stops = _mm_or_si128(delimiter_hits(bytes), _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops));
        if (mask) {
            p += __builtin_ctz(mask);
            break;
        }
        p += 16;
    }
    tokenizer.pos = *p ? p + 1 : p;
    return Token{start, static_cast<size_t>(p - start)};
}

}  // namespace
#endif

Token next_token(Tokenizer& tokenizer, const DelimiterSet& delimiters)
{
#if defined(__SSE2__)
    if (&delimiters == &word_delimiters && tokenizer.readable_end) return next_word_by_vector(tokenizer);
#endif
    const unsigned char* p = reinterpret_cast<const unsigned char*>(tokenizer.pos);
    while (delimiters.is_delimiter[*p]) ++p;  // the NUL is no delimiter
    if (!*p) {
        tokenizer.pos = reinterpret_cast<const char*>(p);
        return Token{};
    }
    const unsigned char* start = p;
    while (!delimiters.ends_token[*p]) ++p;
    Token token{reinterpret_cast<const char*>(start), static_cast<size_t>(p - start)};
    if (*p) ++p;  // the delimiter that ended the token is consumed
    tokenizer.pos = reinterpret_cast<const char*>(p);
    return token;
}
