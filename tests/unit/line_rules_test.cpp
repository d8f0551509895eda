// The scanner's line rules through scan_spec: keyword definitions with the
// static prefix, assembler PROC lines, block comments, the first-word
// filters, file records, long lines and NUL bytes.
#include <string>

#include <gtest/gtest.h>

#include "scan_harness.h"

namespace {

// The keyword at the start of each 999-character piece of one 2,500-
// character line; the piece before ends in a non-blank, so a piece that
// starts one character early or late loses its keyword.
std::string three_piece_line()
{
    // The keyword stands at index 0 of each part, and each part has a name of its own, so a piece
    // that is split wrongly shows as a missing One, Two or Three and not as one repeated record
    // fewer.
    std::string first = "PROCEDURE One";
    // Only pads here: the 13 characters of "PROCEDURE One" gain 985 blanks, which end the name and
    // add no further word. A text longer than 998 characters would be cut short instead.
    first.resize(998, ' ');
    // In the joined line this part begins at index 999, after 998 characters and one x. A piece
    // starting at 998 would have xPROCEDURE as its first word and one starting at 1000 would have
    // ROCEDURE, and neither is a keyword.
    std::string second = "PROCEDURE Two";
    // Has to stay at 998, since a full piece is these characters and one x. A change to either
    // length moves the start of every later part off the multiple of 999 where the next piece
    // begins.
    second.resize(998, ' ');
    // Begins at index 1998, which is 2 * 999, so Three depends on both splits before it: an error
    // of one character in each piece would have grown to two by here.
    std::string third = "PROCEDURE Three";
    // The 501 makes up the total: 999 + 999 + 501 is 2,499 characters, and the line feed is the
    // 2,500th. The last piece is therefore shorter than a full one and ends at the line feed, not
    // at the length limit.
    third.resize(501, ' ');
    // Each x is the last character of its piece, the 999th and the 1,998th of the line. With a
    // blank in its place, a piece that began one character early would start with that blank, and
    // a blank before a keyword does not hide it (TabsAndCarriageReturns has a TAB there), so the
    // wrong split would go unnoticed.
    return first + "x" + second + "x" + third + "\n";
}

// A row gives a name, the input files, the records expected, then optionally the specs and whether
// C/C++ is parsed; the CParsingOff rows write {} for the specs only to reach that flag. A record
// is tag, TAB, file, TAB, pattern. A file record has an empty pattern, and its tag is the bare
// file name up to its first dot: a.b.c gives a. Literals holding a NUL go through bytes(), as a
// plain conversion to std::string would stop at it. Depth example, KeywordHoldsTheDetectorBack:
// Main sets 1, f's braces go to 2 and back to 1, so g is not recorded.
const ScanCase line_rule_cases[] = {
    // Keyword definitions.
    {"ProcedureMain", {{"MAIN.PRG", "PROCEDURE Main\n"}},
     {"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main"}},
    {"StaticFunctionKeepsItsCase", {{"MAIN.PRG", "static function Check( x )\n"}},
     {"Check\tMAIN.PRG\t(s)function[ \\t]@Check"}},
    {"StatusCountsAsStaticPrefix", {{"MAIN.PRG", "STATUS FUNC Go\n"}},
     {"Go\tMAIN.PRG\t(s)FUNC[ \\t]@Go"}},
    {"StaticProcedure", {{"MAIN.PRG", "STATIC PROCEDURE Init\n"}},
     {"Init\tMAIN.PRG\t(s)PROCEDURE[ \\t]@Init"}},
    {"EveryKeywordInAnyCase", {{"MAIN.PRG", "PROC A\nprocedure B\nFunc C\nFUNCTION D\nsub E\n"}},
     {"A\tMAIN.PRG\tPROC[ \\t]@A", "B\tMAIN.PRG\tprocedure[ \\t]@B", "C\tMAIN.PRG\tFunc[ \\t]@C",
      "D\tMAIN.PRG\tFUNCTION[ \\t]@D", "E\tMAIN.PRG\tsub[ \\t]@E"}},
    {"SubInBasic", {{"UTIL.BAS", "Sub Init\n"}}, {"Init\tUTIL.BAS\tSub[ \\t]@Init"}},
    {"TabsAndCarriageReturns", {{"MAIN.PRG", "\tFUNCTION\tTabbed\t\r\nPROCEDURE Main\r\n"}},
     {"Tabbed\tMAIN.PRG\tFUNCTION[ \\t]@Tabbed", "Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main"}},
    {"AbbreviatedKeyword", {{"MAIN.PRG", "PROCE Main\n"}}, {"MAIN\tMAIN.PRG\t"}},
    {"LongerKeyword", {{"MAIN.PRG", "FUNCTIONS x\n"}}, {"MAIN\tMAIN.PRG\t"}},
    {"KeywordWithoutName", {{"MAIN.PRG", "FUNCTION\n"}}, {"MAIN\tMAIN.PRG\t"}},
    {"StaticPrefixAlone", {{"MAIN.PRG", "STATIC\n"}}, {"MAIN\tMAIN.PRG\t"}},
    {"DottedName", {{"MAIN.PRG", "FUNCTION x.y\n"}}, {"MAIN\tMAIN.PRG\t"}},
    {"ParenthesisedName", {{"MAIN.PRG", "FUNCTION (x)\n"}}, {"MAIN\tMAIN.PRG\t"}},
    {"ParenthesisEndsName", {{"MAIN.PRG", "FUNCTION Calc(a, b)\n"}},
     {"Calc\tMAIN.PRG\tFUNCTION[ \\t]@Calc"}},
    // A keyword line without a valid name does not reach the C/C++ detector
    // (its brace would complete the pending f) and leaves the depth alone.
    {"BadNameLineNotHandedOn", {{"MAIN.C", "int f(void)\nFUNCTION {\n"}}, {"MAIN\tMAIN.C\t"}},
    {"DottedNameLineNotHandedOn", {{"MAIN.C", "int f(void)\nFUNCTION x.y {\n"}}, {"MAIN\tMAIN.C\t"}},
    {"ParenthesisedNameLineNotHandedOn", {{"MAIN.C", "int f(void)\nFUNCTION (x) {\n"}},
     {"MAIN\tMAIN.C\t"}},
    {"BadNameLeavesDepthAlone", {{"MAIN.C", "FUNCTION x.y\nint f(void) {\n"}},
     {"f\tMAIN.C\tint f(void)"}},

    // Assembler PROC lines.
    {"AssemblerProcNear", {{"MAIN.ASM", "main PROC NEAR\n"}}, {"main\tMAIN.ASM\tmain[ \\t]@PROC"}},
    {"AssemblerLowerCaseProc", {{"BOOT.ASM", "_start proc\n"}},
     {"_start\tBOOT.ASM\t_start[ \\t]@proc"}},
    {"AssemblerProcAsWritten", {{"BOOT.ASM", "Start Proc near\n"}},
     {"Start\tBOOT.ASM\tStart[ \\t]@Proc"}},
    {"AssemblerNonIdentifier", {{"MAIN.ASM", "x.y PROC\n"}}, {"MAIN\tMAIN.ASM\t"}},
    {"AssemblerNonIdentifierNotHandedOn", {{"MAIN.ASM", "int f(void)\nx.y PROC {\n"}},
     {"MAIN\tMAIN.ASM\t"}},
    {"AssemblerLineNotHandedOn", {{"MAIN.ASM", "int f(void)\nmain PROC {\n"}},
     {"main\tMAIN.ASM\tmain[ \\t]@PROC"}},
    {"ProcMustBeTheSecondWord", {{"MAIN.ASM", "main NEAR PROC\n"}}, {"MAIN\tMAIN.ASM\t"}},
    {"ProcFirstIsAKeyword", {{"MAIN.ASM", "PROC main\n"}}, {"main\tMAIN.ASM\tPROC[ \\t]@main"}},
    {"AssemblerLeavesDepthAlone", {{"MAIN.ASM", "main PROC\nint f(void) {\n"}},
     {"main\tMAIN.ASM\tmain[ \\t]@PROC", "f\tMAIN.ASM\tint f(void)"}},

    // The brace depth after a keyword record.
    {"KeywordSetsDepthToOneNotPlusOne", {{"MAIN.C", "}\nPROCEDURE P\n}\nint g(void) {\n"}},
     {"P\tMAIN.C\tPROCEDURE[ \\t]@P", "g\tMAIN.C\tint g(void)"}},
    {"KeywordKeepsThePendingName", {{"MAIN.C", "int f(void)\nPROCEDURE P\n}\n{\n"}},
     {"P\tMAIN.C\tPROCEDURE[ \\t]@P", "f\tMAIN.C\tint f(void)"}},
    {"KeywordHoldsTheDetectorBack", {{"MAIN.PRG", "PROCEDURE Main\nint f(void) {\n}\nint g(void) {\n"}},
     {"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main"}},

    // Block comments.
    {"CommentBlankedBeforeWords", {{"MAIN.PRG", "/* old */ FUNCTION Foo\n"}},
     {"Foo\tMAIN.PRG\tFUNCTION[ \\t]@Foo"}},
    {"CommentBetweenWords", {{"MAIN.PRG", "PROCEDURE /* c */ Main\n"}},
     {"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main"}},
    {"SecondOpenerOpensNothing", {{"MAIN.C", "a /* one */ b /* two\nint g(void) {\n"}},
     {"g\tMAIN.C\tint g(void)"}},
    {"OpenCommentHidesLaterLines",
     {{"MAIN.PRG", "/* start\nPROCEDURE Hidden\nint f(void) {\n*/ PROCEDURE Tail\n"}},
     {"Tail\tMAIN.PRG\tPROCEDURE[ \\t]@Tail"}},
    {"WordsBeforeAnOpenerStay", {{"MAIN.PRG", "PROCEDURE Main /* open\nPROCEDURE Hidden\n*/\n"}},
     {"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main"}},
    {"WordsBeforeACloserAreComment", {{"MAIN.PRG", "/* a\nFUNCTION Hidden */ PROCEDURE Tail\n"}},
     {"Tail\tMAIN.PRG\tPROCEDURE[ \\t]@Tail"}},
    {"CloserLineNotSearchedForAnOpener", {{"MAIN.PRG", "/* a\n*/ x /* b\nPROCEDURE Visible\n"}},
     {"Visible\tMAIN.PRG\tPROCEDURE[ \\t]@Visible"}},
    {"SlashStarSlashIsAWholeComment", {{"MAIN.PRG", "x /*/ y\nPROCEDURE After\n"}},
     {"After\tMAIN.PRG\tPROCEDURE[ \\t]@After"}},
    {"SlashStarSlashBlanked", {{"MAIN.PRG", "/*/ PROCEDURE Same\n"}},
     {"Same\tMAIN.PRG\tPROCEDURE[ \\t]@Same"}},
    {"OpenerAfterLineComment", {{"MAIN.C", "x = 1; // see /* here\nPROCEDURE Hidden\n*/\n"}},
     {"MAIN\tMAIN.C\t"}},
    {"OpenerInsideString", {{"MAIN.C", "s = \"/*\";\nPROCEDURE Hidden\n*/ PROCEDURE Shown\n"}},
     {"Shown\tMAIN.C\tPROCEDURE[ \\t]@Shown"}},
    {"OpenCommentEndsWithItsFile", {{"A.PRG", "/* open\n"}, {"B.PRG", "PROCEDURE Tail\n"}},
     {"A\tA.PRG\t", "Tail\tB.PRG\tPROCEDURE[ \\t]@Tail"}},

    // Lines that never reach the detector: the brace would complete the
    // pending f, the semicolon would discard it.
    {"StarLineBraceNotSeen", {{"MAIN.C", "int f(void)\n*p {\n"}}, {"MAIN\tMAIN.C\t"}},
    {"SemicolonLineBraceNotSeen", {{"MAIN.C", "int f(void)\n; {\n"}}, {"MAIN\tMAIN.C\t"}},
    {"DoubleSlashLineBraceNotSeen", {{"MAIN.C", "int f(void)\n//{\n"}}, {"MAIN\tMAIN.C\t"}},
    {"WholeCommentLineBraceNotSeen", {{"MAIN.C", "int f(void)\n/* { */\n"}}, {"MAIN\tMAIN.C\t"}},
    {"StarLineSemicolonNotSeen", {{"MAIN.C", "int f(void)\n*p = 0;\n{\n"}},
     {"f\tMAIN.C\tint f(void)"}},
    {"SemicolonLineSemicolonNotSeen", {{"MAIN.C", "int f(void)\n;\n{\n"}},
     {"f\tMAIN.C\tint f(void)"}},
    {"DoubleSlashLineSemicolonNotSeen", {{"MAIN.C", "int f(void)\n// x;\n{\n"}},
     {"f\tMAIN.C\tint f(void)"}},
    {"BlankLinesNotSeen", {{"MAIN.C", "int f(void)\n\n \t \r\n{\n"}}, {"f\tMAIN.C\tint f(void)"}},
    {"StarLineHidesKeyword", {{"MAIN.PRG", "* PROCEDURE Hidden\n*PROCEDURE Hidden\n"}},
     {"MAIN\tMAIN.PRG\t"}},
    {"SemicolonLineHidesKeyword", {{"MAIN.PRG", "; PROCEDURE Hidden\n;PROCEDURE Hidden\n"}},
     {"MAIN\tMAIN.PRG\t"}},
    {"DoubleSlashLineHidesKeyword", {{"MAIN.PRG", "// PROCEDURE Hidden\n"}}, {"MAIN\tMAIN.PRG\t"}},

    // File records.
    {"EmptyFile", {{"MAIN.PRG", ""}}, {"MAIN\tMAIN.PRG\t"}},
    {"OnlyBlanksAndComments",
     {{"MAIN.PRG", "\n   \t\n/* int f(void) { */\n* int f(void) {\n; int g(void) {\n"
                   "// int h(void) {\n/*\nint k(void) {\n*/\n"}},
     {"MAIN\tMAIN.PRG\t"}},
    {"ReturnBeforeAnyRecord", {{"MAIN.PRG", "x := 1\nRETURN\nPROCEDURE Next\n"}},
     {"MAIN\tMAIN.PRG\t", "Next\tMAIN.PRG\tPROCEDURE[ \\t]@Next"}},
    {"RetuBeforeAnyRecord", {{"MAIN.PRG", "RETU\n"}}, {"MAIN\tMAIN.PRG\t"}},
    {"QuitBeforeAnyRecord", {{"MAIN.PRG", "quit\nFUNCTION Next\n"}},
     {"MAIN\tMAIN.PRG\t", "Next\tMAIN.PRG\tFUNCTION[ \\t]@Next"}},
    {"OneFileRecordOnly", {{"MAIN.PRG", "RETURN\nQUIT\nRETU\nreturn x\n"}}, {"MAIN\tMAIN.PRG\t"}},
    {"ReturnAfterARecord", {{"MAIN.PRG", "PROCEDURE Main\nRETURN\n"}},
     {"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main"}},
    {"ReturnsLongerWordIsNoStatement", {{"MAIN.PRG", "RETURNS\nPROCEDURE Main\n"}},
     {"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main"}},
    {"CReturnZero", {{"MAIN.C", "return 0;\nint f(void) {\n"}},
     {"MAIN\tMAIN.C\t", "f\tMAIN.C\tint f(void)"}},
    {"CReturnParenthesised", {{"MAIN.C", "return(0);\nint f(void) {\n"}}, {"f\tMAIN.C\tint f(void)"}},
    {"ReturnLineReachesTheDetector", {{"MAIN.C", "RETURN x(1)\n{\n"}},
     {"MAIN\tMAIN.C\t", "x\tMAIN.C\tRETURN x(1)"}},
    {"NameWithoutADot", {{"README", "x\n"}}, {"README\tREADME\t"}},
    {"NameWithSeveralDots", {{"a.b.c", "x\n"}}, {"a\ta.b.c\t"}},
    {"EveryFileItsOwnState", {{"A.PRG", "PROCEDURE A\n"}, {"B.PRG", "RETURN\n"}, {"C.PRG", ""}},
     {"A\tA.PRG\tPROCEDURE[ \\t]@A", "B\tB.PRG\t", "C\tC.PRG\t"}},

    // Specs.
    {"SpecMatchesNothing", {{"MAIN.PRG", "PROCEDURE Main\n"}}, {}, {"*.xyz"}, true, 0},
    {"SpecMatchesInAnyCase", {{"main.prg", "PROCEDURE Main\n"}}, {"Main\tmain.prg\tPROCEDURE[ \\t]@Main"},
     {"*.PRG"}},
    {"SpecWithADirectoryPart", {{"src/a.c", "int f(void) {\n"}, {"src/b.prg", ""}},
     {"f\tsrc/a.c\tint f(void)", "b\tsrc/b.prg\t"}, {"src/*.c", "src/*.prg"}},
    {"FileRecordTagFromTheBareName", {{"v1.2/main.c", ""}}, {"main\tv1.2/main.c\t"}, {"v1.2/*.c"}},

    // Long lines and NUL bytes.
    {"LongLineInThreePieces", {{"MAIN.PRG", three_piece_line()}},
     {"One\tMAIN.PRG\tPROCEDURE[ \\t]@One", "Two\tMAIN.PRG\tPROCEDURE[ \\t]@Two",
      "Three\tMAIN.PRG\tPROCEDURE[ \\t]@Three"}},
    {"NulEndsTheLine", {{"MAIN.PRG", bytes("x\0PROCEDURE Hidden\nPROCEDURE Next\n")}},
     {"Next\tMAIN.PRG\tPROCEDURE[ \\t]@Next"}},
    {"NulEndsTheName", {{"MAIN.PRG", bytes("PROCEDURE Shown\0Tail\n")}},
     {"Shown\tMAIN.PRG\tPROCEDURE[ \\t]@Shown"}},
    {"NulHidesTheRestFromTheDetector", {{"MAIN.C", bytes("int f(void)\0 {\n")}}, {"MAIN\tMAIN.C\t"}},

    // With C/C++ parsing off only the scanner's own rules write records.
    {"CParsingOff", {{"MAIN.C", "int f(void) {\nPROCEDURE Main\n"}},
     {"Main\tMAIN.C\tPROCEDURE[ \\t]@Main"}, {}, false},
    {"CParsingOffFileRecord", {{"MAIN.C", "int f(void) {\n"}}, {"MAIN\tMAIN.C\t"}, {}, false},
    {"CParsingOffReturn", {{"MAIN.C", "return 0;\nPROCEDURE Main\n"}},
     {"MAIN\tMAIN.C\t", "Main\tMAIN.C\tPROCEDURE[ \\t]@Main"}, {}, false},
};

// Adds nothing to the base, which supplies GetParam(). GoogleTest builds a new fixture object for
// each row, so a member added here would not carry state from one row to the next.
class LineRules : public ::testing::TestWithParam<ScanCase> {};

// One body serves the whole table, and each row is reported as a test of its own: a failing row
// does not keep the later ones from running, and a single row can be picked by filter, as in
// Table/LineRules.Records/NulEndsTheLine.
TEST_P(LineRules, Records)
{
    // The row is passed on whole, with no special handling by name, so a new line rule is covered
    // by adding a row to the table as long as the members of ScanCase can express it.
    expect_scan(GetParam());
}

// Without this the body above would run for no row at all. ValuesIn takes its range from the array
// itself, so there is no count to keep in step when rows are added or removed.
INSTANTIATE_TEST_SUITE_P(Table, LineRules, ::testing::ValuesIn(line_rule_cases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             // Replaces the running index GoogleTest would otherwise use, so that
                             // a test keeps its name when rows are inserted before it. The row
                             // names must therefore be unique within the table, not empty, and
                             // made of letters and digits; GoogleTest stops the program at
                             // registration on a duplicate or on a character such as a blank or a
                             // hyphen.
                             return std::string(info.param.name);
                         });

}  // namespace
