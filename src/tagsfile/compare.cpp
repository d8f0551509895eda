// compare_nocase and its length-aware variant for tokens.
#include "tagsfile/compare.h"

namespace {

unsigned char fold_upper(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

}  // namespace

int compare_nocase(const char* a, const char* b)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    for (;; ++x, ++y) {
        if (*x == *y) {
            if (*x == '\0') return 0;
            continue;
        }
        int fx = fold_upper(*x);
        int fy = fold_upper(*y);
        if (fx != fy) return fx - fy;
    }
}

bool equals_nocase(const char* text, size_t len, const char* word)
{
    for (size_t i = 0; i < len; ++i, ++word) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned char w = static_cast<unsigned char>(*word);
        if (w == '\0' || fold_upper(c) != fold_upper(w)) return false;
    }
    return *word == '\0';
}
