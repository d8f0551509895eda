// Character and string tests of the source scanner.
#pragma once

#include <cstddef>

// ASCII letters and digits and the three characters "_:~".
bool is_ident_char(char c);

// True when every character of s passes is_ident_char; "" passes.
bool is_identifier(const char* s);
bool is_identifier(const char* s, size_t len);

// Position of the first occurrence of needle in haystack, or nullptr.  An
// empty needle is found at the start.
const char* find_substring(const char* haystack, const char* needle);

// True when the first strlen(prefix) characters of text equal prefix with
// a..z taken as A..Z; false when text is shorter.
bool prefix_equals_nocase(const char* text, const char* prefix);
bool prefix_equals_nocase(const char* text, size_t len, const char* prefix);
