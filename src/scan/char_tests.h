// Character and string tests of the source scanner.
#pragma once

#include <cstddef>

// ASCII letters and digits and the three characters "_:~".
bool is_ident_char(char c);

// True when each of the len characters at s passes is_ident_char; an empty
// run passes.
bool is_identifier(const char* s, size_t len);

// True when the first strlen(prefix) of the len characters at text equal
// prefix under fold_case; false when len is shorter.
bool prefix_equals_nocase(const char* text, size_t len, const char* prefix);
