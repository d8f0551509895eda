// Character classes and small string searches for the scanner.
#include "scan/char_tests.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<bool, 256> make_ident_table()
{
    std::array<bool, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
    for (int c = '0'; c <= '9'; ++c) table[c] = true;
    table['_'] = table[':'] = table['~'] = true;
    return table;
}

constexpr std::array<bool, 256> ident_table = make_ident_table();

char to_upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

}  // namespace

bool is_ident_char(char c)
{
    return ident_table[static_cast<unsigned char>(c)];
}

bool is_identifier(const char* s, size_t len)
{
    for (size_t i = 0; i < len; ++i)
        if (!is_ident_char(s[i])) return false;
    return true;
}

bool is_identifier(const char* s)
{
    return is_identifier(s, strlen(s));
}

const char* find_substring(const char* haystack, const char* needle)
{
    return strstr(haystack, needle);
}

bool prefix_equals_nocase(const char* text, size_t len, const char* prefix)
{
    size_t n = strlen(prefix);
    if (len < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (to_upper(text[i]) != to_upper(prefix[i])) return false;
    return true;
}

bool prefix_equals_nocase(const char* text, const char* prefix)
{
    return prefix_equals_nocase(text, strnlen(text, strlen(prefix)), prefix);
}
