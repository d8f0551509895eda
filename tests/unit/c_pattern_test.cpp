// make_c_pattern: the search pattern of a C/C++ record, made from the line
// on which the definition's name stands.
#include <string>

#include <gtest/gtest.h>

#include "scan/c_detector.h"

namespace {

struct PatternCase {
    const char* line;
    const char* expected;
};

const PatternCase pattern_cases[] = {
    {"void f(void) { }", "void f(void)"},
    {"char *dup(char *s)", "char ?dup(char ?s)"},
    {"int main(int argc, char *argv[])", "int main(int argc, char ?argv?\?)"},
    {"void swap(int *a, int *b) {", "void swap(int ?a, int ?b)"},
    {"int\tsum(int a,\tint b)\t{", "int\tsum(int a,\tint b)"},
    {"  static int helper(int x) {", "  static int helper(int x)"},
    {"a[i] = f(b[j]);", "a?i? = f(b?j?);"},
    {"int a(void) { return 1; } int b(void) { return 2; }",
     "int a(void) ? return 1; ? int b(void) ? return 2;"},
    // Question marks of the source are trimmed like the masked characters.
    {"x ? f(y) ?", "x ? f(y)"},
    {"f() \t?\? ", "f()"},
    // The first character is never removed.
    {"{", "?"},
    {"{ }", "?"},
    {"  ", " "},
    {"", ""},
    {"f(\xE4) {", "f(\xE4)"},
};

TEST(MakeCPattern, MasksAndTrims)
{
    for (const PatternCase& c : pattern_cases) {
        SCOPED_TRACE(c.line);
        std::string out(std::string(c.line).size() + 1, 'X');
        make_c_pattern(c.line, out.data());
        EXPECT_STREQ(out.c_str(), c.expected);
    }
}

}  // namespace
