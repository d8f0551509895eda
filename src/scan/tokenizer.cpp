// The scanner's tokeniser; it leaves the line unchanged.
#include "scan/tokenizer.h"

namespace {

DelimiterSet make_delimiters(const char* chars)
{
    DelimiterSet set;
    for (const char* c = chars; *c; ++c) set.is_delimiter[static_cast<unsigned char>(*c)] = true;
    return set;
}

}  // namespace

const DelimiterSet word_delimiters = make_delimiters("\n \t\r");
const DelimiterSet name_delimiters = make_delimiters("\n \t\r(");

Token next_token(Tokenizer& tokenizer, const DelimiterSet& delimiters)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(tokenizer.pos);
    while (*p && delimiters.is_delimiter[*p]) ++p;
    if (!*p) {
        tokenizer.pos = reinterpret_cast<const char*>(p);
        return Token{};
    }
    const unsigned char* start = p;
    while (*p && !delimiters.is_delimiter[*p]) ++p;
    Token token{reinterpret_cast<const char*>(start), static_cast<size_t>(p - start)};
    if (*p) ++p;  // the delimiter that ended the token is consumed
    tokenizer.pos = reinterpret_cast<const char*>(p);
    return token;
}
