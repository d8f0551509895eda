// Character classes and a prefix test for the scanner.
#include "scan/char_tests.h"

#include <array>
#include <cstring>

#include "platform/letter_case.h"

namespace {

constexpr std::array<bool, 256> make_ident_table()
{
    // The empty braces clear every entry, so bytes from 0x80 up stay false.
    std::array<bool, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
    for (int c = '0'; c <= '9'; ++c) table[c] = true;
    table['_'] = table[':'] = table['~'] = true;
    return table;
}

constexpr std::array<bool, 256> ident_table = make_ident_table();

}  // namespace

bool is_ident_char(char c)
{
    // Where char is signed, byte 0xE9 is -23 and would index before the table; the cast makes it
    // 233.
    return ident_table[static_cast<unsigned char>(c)];
}

bool is_identifier(const char* s, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        if (!is_ident_char(s[i])) return false;
    return true;
}

bool prefix_equals_nocase(const char* text, size_t len, const char* prefix)
{
    size_t n = strlen(prefix);
    // Guards the loop, which reads n characters of text: len 3 against "proc" returns before
    // text[3] is read.
    if (len < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (fold_case(text[i]) != fold_case(prefix[i])) return false;
    return true;
}
