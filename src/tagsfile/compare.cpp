// compare_nocase and its length-aware variant for tokens.
#include "tagsfile/compare.h"

#include "platform/letter_case.h"

int compare_nocase(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        // Equal bytes need no folding, and both strings can end together only here.
        if (*x == *y) {
            if (*x == '\0') return 0;
            continue;
        }
        int fx = fold_case(*x);
        int fy = fold_case(*y);
        // For 'B' against 'a' this is 0x62 - 0x61 = 1.
        if (fx != fy) return fx - fy;
    }
}

bool equals_nocase(const char* text, size_t len, const char* word)
{
    for (size_t i = 0; i < len; ++i, ++word) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned char w = static_cast<unsigned char>(*word);
        // Testing for the NUL first keeps word from advancing past its end when the token is
        // longer.
        if (w == '\0' || fold_case(c) != fold_case(w)) return false;
    }
    // The four bytes "proc" against "PROCEDURE" leave word at 'E', so a mere prefix fails.
    return *word == '\0';
}
