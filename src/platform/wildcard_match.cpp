// DOS-style wildcard matching of file names, the same on every system:
// the tool matches the names a directory lists by itself.
#include "platform/dir_search.h"

#include <cstring>

#include "platform/letter_case.h"

namespace {

constexpr const char* unrecordable_name_chars = "\t\n\r\x1a";

bool match_from(const char* pattern, const char* name)
{
    // Iterative glob match with backtracking to the last '*'.
    const char* star = nullptr;
    const char* star_name = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            star_name = name;
        } else if (*pattern == '?' || (*pattern && fold_case(*pattern) == fold_case(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star + 1;
            name = ++star_name;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == '\0';
}

}  // namespace

bool wildcard_match(const char* pattern, const char* name)
{
    if (match_from(pattern, name)) return true;
    size_t len = strlen(pattern);
    bool any_extension = len >= 2 && strcmp(pattern + len - 2, ".*") == 0;
    if (!any_extension || strchr(name, '.')) return false;
    std::string stem(pattern, len - 2);
    return match_from(stem.c_str(), name);
}

bool listed_name_matches(const char* pattern, const char* name)
{
    // Names beginning with '.' are hidden, on every system alike.
    if (name[0] == '.') return false;
    // A name holding a TAB, a line end or a Ctrl-Z cannot stand in a
    // record of the tags file without breaking it.
    if (strpbrk(name, unrecordable_name_chars)) return false;
    return wildcard_match(pattern, name);
}
