// The C/C++ definition detector, driven through the scanner so that the
// lines it sees are the ones the scanner hands over: definitions over
// several lines, the depth rules, ';' and '#', the patterns, block comments
// and the reset between files.
#include <string>

#include <gtest/gtest.h>

#include "scan_harness.h"

namespace {

// 65,536 opening braces: a 16-bit depth comes back round to 0.
std::string wrapping_braces()
{
    std::string lines;
    // 128 lines of 512 braces give 128 * 512 = 65,536 in all. Changing either number means keeping
    // that product, since DepthWrapsAt65536 expects the f after these lines to be recorded, and
    // that needs the depth to be back at 0 when its name is reached.
    for (int i = 0; i < 128; ++i) lines += std::string(512, '{') + "\n";
    return lines;
}

const ScanCase detector_cases[] = {
    {"MainWithArgv", {{"MAIN.C", "int main(int argc, char *argv[])\n{\n"}},
     {"main\tMAIN.C\tint main(int argc, char ?argv?\?)"}},
    {"BraceOnTheNameLine", {{"MAIN.C", "void swap(int *a, int *b) {\n"}},
     {"swap\tMAIN.C\tvoid swap(int ?a, int ?b)"}},
    {"StarBeforeTheName", {{"MAIN.C", "char *dup(const char *s)\n{\n"}},
     {"dup\tMAIN.C\tchar ?dup(const char ?s)"}},
    {"DeclarationOnly", {{"MAIN.C", "int count(void);\n{\n"}}, {"MAIN\tMAIN.C\t"}},
    {"BlankBeforeTheParenthesis", {{"MAIN.C", "int count (void)\n{\n"}}, {"MAIN\tMAIN.C\t"}},
    {"OldStyleParameters", {{"MAIN.C", "int f(a)\nint a;\n{\n"}}, {"MAIN\tMAIN.C\t"}},
    {"Destructor", {{"STACK.CPP", "Stack::~Stack()\n{\n}\n"}},
     {"Stack::~Stack\tSTACK.CPP\tStack::~Stack()"}},
    {"QualifiedMember", {{"STACK.CPP", "void Stack::push(int v)\n{\n}\n"}},
     {"Stack::push\tSTACK.CPP\tvoid Stack::push(int v)"}},
    {"NameAtTheStartOfItsLine", {{"MAIN.C", "int\nmain(void)\n{\n"}}, {"main\tMAIN.C\tmain(void)"}},
    {"HashDiscardsTheName", {{"MAIN.C", "int f(void)\n#ifdef DEBUG\n{\n"}}, {"MAIN\tMAIN.C\t"}},
    {"DefineMacro", {{"MAIN.C", "#define MAX(a,b) ((a)>(b)?(a):(b))\nstruct pair {\n"}},
     {"MAX\tMAIN.C\t#define MAX(a,b) ((a)>(b)?(a):(b))"}},
    {"TwoDefinitionsOnOneLine",
     {{"MAIN.C", "int a(void) { return 1; } int b(void) { return 2; }\n"}},
     {"a\tMAIN.C\tint a(void) ? return 1; ? int b(void) ? return 2;",
      "b\tMAIN.C\tint a(void) ? return 1; ? int b(void) ? return 2;"}},
    {"StrayClosingBrace", {{"MAIN.C", "}\nint g(void)\n{\n"}}, {"MAIN\tMAIN.C\t"}},
    {"CalcBeforeTheFirstProcedure", {{"MAIN.PRG", "x := Calc(1)\na := { 1, 2 }\n"}},
     {"Calc\tMAIN.PRG\tx := Calc(1)"}},
    {"CalcAfterAProcedure", {{"MAIN.PRG", "PROCEDURE Main\nx := Calc(1)\na := { 1, 2 }\n"}},
     {"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main"}},
    {"PendingNameDiesWithItsFile", {{"A.C", "int f(void)"}, {"B.C", "{\n"}},
     {"A\tA.C\t", "B\tB.C\t"}},
    {"DepthDiesWithItsFile", {{"A.C", "}\n"}, {"B.C", "int g(void) {\n"}},
     {"A\tA.C\t", "g\tB.C\tint g(void)"}},
    {"LineCommentNeverReachesTheDetector", {{"MAIN.C", "// int f(void) {\n"}}, {"MAIN\tMAIN.C\t"}},
    {"TrailingLineCommentCounts", {{"MAIN.C", "x = 1; // see f() {\n"}},
     {"f\tMAIN.C\tx = 1; // see f()"}},
    // A name taken inside the body would still be pending at g's brace.
    {"ParenthesisInsideABody",
     {{"MAIN.C", "int f(void)\n{\n    if (check(x)) {\n    }\n}\nint g(void) {\n"}},
     {"f\tMAIN.C\tint f(void)", "g\tMAIN.C\tint g(void)"}},
    {"NoNameBeforeParenthesisLaterOneCounts", {{"MAIN.C", "(void) f(x) {\n"}},
     {"f\tMAIN.C\t(void) f(x)"}},
    {"FurtherParenthesesIgnoredWhilePending", {{"MAIN.C", "int f(int (*cb)(int))\nint g(void)\n{\n"}},
     {"f\tMAIN.C\tint f(int (?cb)(int))"}},
    {"SemicolonInsideABodyDiscardsNothingLater",
     {{"MAIN.C", "int f(void) {\n  return 0;\n}\nint g(void)\n{\n}\n"}},
     {"f\tMAIN.C\tint f(void)", "g\tMAIN.C\tint g(void)"}},
    {"StructBodyBalanced", {{"MAIN.C", "struct s {\n  int x;\n};\nint h(int n) {\n"}},
     {"h\tMAIN.C\tint h(int n)"}},

    // Patterns.
    {"EmptyBracePairTrimmed", {{"MAIN.C", "void f(void) { }\n"}}, {"f\tMAIN.C\tvoid f(void)"}},
    {"DupPattern", {{"MAIN.C", "char *dup(char *s)\n{\n"}}, {"dup\tMAIN.C\tchar ?dup(char ?s)"}},
    {"TabsKeptInThePattern", {{"MAIN.C", "int\tsum(int a,\tint b)\t{\n"}},
     {"sum\tMAIN.C\tint\tsum(int a,\tint b)"}},
    {"LeadingBlanksKept", {{"MAIN.C", "  static int helper(int x) {\n"}},
     {"helper\tMAIN.C\t  static int helper(int x)"}},
    {"CarriageReturnsDropped", {{"MAIN.C", "int main(void)\r\n{\r\n}\r\n"}},
     {"main\tMAIN.C\tint main(void)"}},
    {"ToolExample", {{"TOOL.C", "int main(int argc, char *argv[]) {\n"}},
     {"main\tTOOL.C\tint main(int argc, char ?argv?\?)"}},

    // Block comments as the detector sees them.
    {"BlankedCommentNotSeen", {{"MAIN.C", "int f(void) /* ; */ {\n"}}, {"f\tMAIN.C\tint f(void)"}},
    {"CutLineGivesThePattern", {{"MAIN.C", "int f(void) /* {\nstill comment */ {\n"}},
     {"f\tMAIN.C\tint f(void)"}},
    {"CutCommentNotSeen", {{"MAIN.C", "int f(void) /* ;\n*/ {\n"}}, {"f\tMAIN.C\tint f(void)"}},
    {"CloserLineSeenWhole", {{"MAIN.C", "/* c\nint f(void) */ {\n"}},
     {"f\tMAIN.C\tint f(void) ?/"}},
    {"CloserLineWithoutWordsNotSeen", {{"MAIN.C", "/* c\nint f(void) { */\n"}}, {"MAIN\tMAIN.C\t"}},
    {"HiddenLinesNotSeen", {{"MAIN.C", "int f(void)\n/*\n;\n*/\n{\n"}}, {"f\tMAIN.C\tint f(void)"}},

    // A 16-bit depth that wraps comes back to 0.
    {"DepthWrapsAt65536", {{"MAIN.C", wrapping_braces() + "int f(void) {\n"}},
     {"f\tMAIN.C\tint f(void)"}},

    {"CParsingOffNoDetector", {{"MAIN.C", "int main(void)\n{\n}\n"}}, {"MAIN\tMAIN.C\t"}, {}, false},
};

// Needs no members of its own: the row arrives through GetParam. Rows that leave out the last
// fields of ScanCase get their defaults; only CParsingOffNoDetector sets them, and its false is
// why a plain main goes unrecorded there.
class CDetector : public ::testing::TestWithParam<ScanCase> {};

// A row with two files checks what is carried from one to the next, so its files must stay
// together. In DepthDiesWithItsFile the lone } of A.C must not count against g in B.C, while in
// StrayClosingBrace the same } earlier in one file keeps g from being recorded.
TEST_P(CDetector, Records)
{
    expect_scan(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Table, CDetector, ::testing::ValuesIn(detector_cases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             // The case name becomes the last part of the test's name, as in
                             // Table/CDetector.Records/Destructor. GoogleTest accepts only
                             // letters, digits and underscores here and wants each name once, so a
                             // new row needs a name of its own without blanks or dashes.
                             return std::string(info.param.name);
                         });

}  // namespace
