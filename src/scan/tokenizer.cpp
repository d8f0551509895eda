// The scanner's tokeniser; it leaves the line unchanged.
#include "scan/tokenizer.h"

#include <string>

#include "platform/byte_vector.h"
#include "scan/vocabulary.h"

namespace {

// Only ends_token gets the NUL, so skipping delimiters halts at the line's end and so does
// scanning a token; neither loop needs a length.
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
// With '(' added, "foo(a" yields "foo" and then "a".
const DelimiterSet name_delimiters = make_delimiters(std::string(word_delimiter_chars) + name_end_char);

namespace {

static_assert(word_delimiter_chars.size() == 4, "the vector test below compares with each delimiter");

ByteVector delimiter_hits(ByteVector bytes)
{
    const std::string_view& d = word_delimiter_chars;
    return (bytes_equal(bytes, d[0]) | bytes_equal(bytes, d[1])) | (bytes_equal(bytes, d[2]) | bytes_equal(bytes, d[3]));
}

// The word tokens of a line whose buffer may be loaded past its NUL.
Token next_word_by_vector(Tokenizer& tokenizer)
{
    const char* p = tokenizer.pos;
    const char* limit = tokenizer.readable_end;
    for (;;) {
        // Fewer than sixteen loadable bytes remain, so the skip finishes bytewise; the NUL, being
        // no delimiter, stops it.
        if (limit - p < 16) {
            while (word_delimiters.is_delimiter[static_cast<unsigned char>(*p)]) ++p;
            break;
        }
        // Inverting turns delimiter hits into the bytes that are none, and the mask drops the bits
        // above the sixteen loaded. A NUL counts among them, so the skip can't run past the line's
        // end.
        unsigned others = ~hit_bits(delimiter_hits(load_bytes(p))) & 0xFFFFu;
        if (others) {
            p += first_hit(others);
            break;
        }
        p += 16;
    }
    // Leaving pos on the NUL makes every later call yield no token too.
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
        ByteVector bytes = load_bytes(p);
        // The NUL is added here because the last token of a line may have no delimiter after it.
        unsigned mask = hit_bits(delimiter_hits(bytes) | bytes_equal(bytes, '\0'));
        if (mask) {
            p += first_hit(mask);
            break;
        }
        p += 16;
    }
    // Consumes the delimiter but stays on a NUL, since a step past it would make the next call
    // read beyond the line.
    tokenizer.pos = *p ? p + 1 : p;
    return Token{start, static_cast<size_t>(p - start)};
}

}  // namespace

Token next_token(Tokenizer& tokenizer, const DelimiterSet& delimiters)
{
    // The set is recognised by its address, and the vector path tests only the four word
    // delimiters, so name_delimiters must take the bytewise loop, which also splits at '('.
    if (&delimiters == &word_delimiters && tokenizer.readable_end) return next_word_by_vector(tokenizer);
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
