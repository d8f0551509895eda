// The plain-line skipper: its window masks against the byte rules they
// stand for, how far it walks in each state of a file, and scans with and
// without it, which must write the same records byte for byte.
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scan/c_detector.h"
#include "scan/line_masks.h"
#include "scan/plain_lines.h"
#include "scan/scan_context.h"
#include "random_source.h"
#include "scan_harness.h"

#if BRAMBLEX_LINE_MASKS

namespace {

// The target attribute lets just these small wrappers use AVX2 instructions, so the rest of the
// test still builds for and runs on a plain x86 processor. Call them only once
// line_masks_supported() has returned true; elsewhere they may end in an illegal instruction.
[[gnu::target("avx2")]] WindowMasks full_masks(const char* text, const MaskRules& rules)
{
    return classify_window(text, rules);
}

[[gnu::target("avx2")]] BraceMasks brace_masks(const char* text)
{
    return classify_braces(text);
}

// The kind is a template argument because classify_quick is chosen per kind at compile time. The
// tables are built anew on each call from the same specials the full masks get, so both sorts of
// mask answer to one set of rules.
template <WalkKind kind>
[[gnu::target("avx2")]] QuickMasks quick_masks_of(const char* text, const MaskRules& rules, const NibbleSet& initials)
{
    return classify_quick<kind>(text, quick_tables(rules.specials, initials));
}

// Turns a kind known only at run time into the template argument that quick_masks_of needs.
QuickMasks quick_masks(const char* text, WalkKind kind, const MaskRules& rules, const NibbleSet& initials)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when a kind is added.
    switch (kind) {
    case WalkKind::comment: return quick_masks_of<WalkKind::comment>(text, rules, initials);
    case WalkKind::code: return quick_masks_of<WalkKind::code>(text, rules, initials);
    case WalkKind::c_code: return quick_masks_of<WalkKind::c_code>(text, rules, initials);
    case WalkKind::pending: return quick_masks_of<WalkKind::pending>(text, rules, initials);
    }
    // Reached only by a value that is none of the four kinds; it yields empty masks, which the
    // byte rules would then contradict.
    return QuickMasks{};
}

// The rules the masks stand for, one byte at a time.
struct ByteRules {
    const char* specials;  // with its length, NUL bytes included
    // Kept apart because the sets begin with a NUL, at which strlen would stop and give 0.
    size_t specials_len;
    // In lower case, since a byte is folded before it is looked up here; an upper-case letter in
    // this set would match nothing.
    const char* initials;
    WalkKind kind;
    NibbleSet initial_set;  // the initials as the quick masks take them
    MaskRules rules;        // the same for the full masks
};

// Takes the literals as arrays, so that their sizes survive the NUL bytes in them. S counts the
// terminator as well: "\0\x1A" has S = 3, and S - 1 = 2 bytes belong to the set.
template <size_t S, size_t I>
ByteRules byte_rules(WalkKind kind, const char (&specials)[S], const char (&initials)[I])
{
    // Only a pending name makes the semicolon special. The NUL given for the other kinds adds
    // nothing, as a NUL is a hard byte and so special anyway.
    char extra = kind == WalkKind::pending ? ';' : '\0';
    // Braces are asked for in c_code alone, words in every kind but comment, where neither a
    // keyword nor a delimiter matters.
    return ByteRules{specials, S - 1, initials, kind, make_nibble_set(initials),
                     MaskRules{make_nibble_set(specials), extra, kind == WalkKind::c_code, kind != WalkKind::comment}};
}

// Sets bit 0x20, so 'P' (0x50) becomes 'p' (0x70). Other bytes change too, but the result equals a
// lower-case letter only if the byte was that letter in either case, which is all the comparisons
// here rely on.
char fold(char c)
{
    return static_cast<char>(c | 0x20);
}

// memchr with a length finds a NUL that belongs to the set, and finds nothing in an empty set. A
// string search would take the terminator for a member.
bool in(const char* set, size_t len, char c)
{
    return memchr(set, c, len) != nullptr;
}

// Works out each mask bit again from the bytes themselves and compares all three sorts of mask
// with it. The text needs at least 67 bytes: the rule for "proc" at byte 63 looks at bytes 64 to
// 66.
void expect_masks_follow_byte_rules(const std::string& text, const ByteRules& r)
{
    const char* p = text.data();
    WindowMasks full = full_masks(p, r.rules);
    QuickMasks quick = quick_masks(p, r.kind, r.rules, r.initial_set);
    BraceMasks braces = brace_masks(p);
    const MaskRules& rules = r.rules;
    // The quick masks report one comment mark only, the one that can change the state: the end of
    // a comment inside one, the start of a comment elsewhere.
    char mark_first = r.kind == WalkKind::comment ? '*' : '/';
    char mark_second = r.kind == WalkKind::comment ? '/' : '*';
    for (int i = 0; i < 64; ++i) {
        char b = p[i], next = p[i + 1];
        // Matches in either case and anywhere, also in the middle of a word; whether it stands as
        // a word of its own is not the masks' concern.
        bool proc = fold(b) == 'p' && fold(next) == 'r' && fold(p[i + 2]) == 'o' && fold(p[i + 3]) == 'c';
        // A CR counts as hard only when no line feed follows it. For byte 63 the answer lies in
        // byte 64, the first of the next window, so a mask that looked at its own 64 bytes alone
        // would be wrong for a CR LF split there.
        bool hard = b == '\0' || b == 0x1A || (b == '\r' && next != '\n');
        bool special = in(r.specials, r.specials_len, b) || b == rules.extra_special || hard;
        // Folding keeps the top bit, so a byte such as 0xD0, which is 'P' with that bit set, must
        // not pass for an initial.
        bool initial = static_cast<unsigned char>(b) < 0x80 && in(r.initials, strlen(r.initials), fold(b));
        bool mark = b == mark_first && next == mark_second;
        // Bit i stands for byte i of the window, the lowest bit for the first byte.
        auto bit = [i](uint64_t mask) { return ((mask >> i) & 1) != 0; };
        SCOPED_TRACE(testing::Message() << "byte " << i << " of window: " << testing::PrintToString(text.substr(0, 68)));
        EXPECT_EQ(bit(full.line_end), b == '\n');
        // The masks may overlap: a CR in "x\ry" is a delimiter and hard at once. A NUL is hard but
        // no delimiter.
        EXPECT_EQ(bit(full.delimiter), b == ' ' || b == '\t' || b == '\n' || b == '\r');
        EXPECT_EQ(bit(full.hard), hard);
        // Only the full masks look for "proc", and mark it at its first letter. The quick events
        // leave it out and carry the comment mark instead.
        EXPECT_EQ(bit(full.special), special || (rules.words && proc));
        EXPECT_EQ(bit(full.comment_open), b == '/' && next == '*');
        EXPECT_EQ(bit(full.comment_close), b == '*' && next == '/');
        EXPECT_EQ(bit(quick.line_end), b == '\n');
        EXPECT_EQ(bit(quick.events), special || mark);
        // Without words these two quick masks carry no promise, so they are compared only for the
        // kinds that ask for them.
        if (rules.words) {
            EXPECT_EQ(bit(quick.delimiter), bit(full.delimiter));
            EXPECT_EQ(bit(quick.initial), initial);
        }
        // The brace masks know nothing of the rules, but they are held to the byte rules only for
        // the kind that counts braces.
        if (rules.braces) {
            EXPECT_EQ(bit(quick.braces), b == '{' || b == '}');
            EXPECT_EQ(bit(quick.parens), b == '(');
            EXPECT_EQ(bit(braces.open_paren), b == '(');
            EXPECT_EQ(bit(braces.open_brace), b == '{');
            EXPECT_EQ(bit(braces.close_brace), b == '}');
            // A slash needs a second one after it, a star or a semicolon stands alone. The bit is
            // set anywhere in a line, so it does not yet say that the line's first word is a
            // comment word.
            EXPECT_EQ(bit(braces.comment_word), b == '*' || b == ';' || (b == '/' && next == '/'));
            EXPECT_EQ(bit(full.open_brace), b == '{');
            EXPECT_EQ(bit(full.close_brace), b == '}');
        }
        // Stops at the first byte that is wrong; one bad table entry would otherwise fill the log
        // with the same fault for many bytes.
        if (testing::Test::HasFailure()) return;
    }
}

// Bytes that the rules tell apart, mixed with arbitrary ones.
std::string random_window(std::mt19937& random)
{
    // The NUL and the Ctrl-Z are added with a length, as a plain literal would end at the NUL and
    // drop the Ctrl-Z with it.
    static const std::string alphabet = std::string("\n\r\t /*{}();#") + std::string("\0\x1A", 2) +
                                        "pPrRoOcCfFsSqQuUbBtTaAeEx_:~\x80\xfa\x7b";
    std::string text;
    for (int i = 0; i < 68; ++i) {
        if (random() % 8 == 0) text += static_cast<char>(random() % 256);
        else text += alphabet[random() % alphabet.size()];
    }
    return text;
}

TEST(LineMasks, FollowTheByteRulesInEveryState)
{
    // Has to come before the first mask is taken, since the wrappers run AVX2 instructions
    // unasked.
    if (!line_masks_supported()) GTEST_SKIP() << "no AVX2 here";
    // The states a file can be in, each with the bytes that matter there. A comment has no
    // initials, as no word in it counts; a pending name adds the braces and '#' here and the
    // semicolon through byte_rules.
    const ByteRules every_rules[] = {
        byte_rules(WalkKind::comment, "\0\x1A", ""),
        byte_rules(WalkKind::code, "\0\x1A", "pfsrq"),      // C/C++ parsing off
        byte_rules(WalkKind::c_code, "\0\x1A", "pfs"),
        byte_rules(WalkKind::pending, "\0\x1A{}#", "pfs"),
    };
    // A fixed seed, and remainders rather than the library's distributions, give the same windows
    // with each standard library, so a failure comes back on the next run.
    std::mt19937 random(20261222);
    for (const ByteRules& rules : every_rules) {
        for (int round = 0; round < 3000; ++round) {
            expect_masks_follow_byte_rules(random_window(random), rules);
            if (HasFailure()) return;
        }
    }
}

// How far the skipper walks over a text in a given state of the file.
struct WalkCase {
    const char* name;
    // Needs a length when it holds a NUL, or the string would end there.
    std::string text;
    // Ends after a line feed or at 0, as the skipper takes whole lines only.
    size_t taken;          // bytes taken from the start of text
    bool in_comment = false;
    int16_t depth = 0;     // the detector's depth before ...
    // Does not follow depth by itself: a case that stays in a body at depth 1 has to give 1 twice.
    int16_t depth_after = 0;  // ... and after
    // Expected unchanged after the walk, which is why it has no counterpart for afterwards.
    bool pending = false;
    // Whether the file has a record already. With false, a RETURN or QUIT stops the walk; with
    // true, it is a plain line.
    bool tagged = true;
    bool c_parsing = true;
    // False unless given, so a case that stays in its comment must spell out all the fields before
    // this one.
    bool in_comment_after = false;
};

// googletest finds this by its argument type and prints the case's name instead of the raw bytes
// of the struct.
void PrintTo(const WalkCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string repeated(const std::string& line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

// Each line has 4 blanks, 10 bytes of code and a CR LF, 16 bytes in all. A line put after the nine
// of them starts at byte 144, in the third window. It is defined before the table because the
// table's initialisers use it.
const std::string plain_body = repeated("    x = y + 1;\r\n", 9);  // 144 bytes, over two windows

// The state expected is the one before the first line not taken. "if (a) {", "  b();", "}" and "
// {{" take 9 + 7 + 2 + 5 = 23 bytes and lead the depth from 1 over 2, 2 and 1 to 3. For "  x;" and
// then "} f(a)" only 5 bytes are taken, and the depth stays 1, since the brace stands on the line
// left to the full rules. A changed text needs its byte count, and the length given for a text
// with NULs, counted again.
const WalkCase walk_cases[] = {
    {"PlainBodyLinesAreAllTaken", plain_body, plain_body.size(), false, 1, 1},
    {"StopsAtAKeyword", plain_body + "FUNCTION Next\n", plain_body.size(), false, 1, 1},
    {"AKeywordWithoutANameIsPlain", "PROCEDURE\nfunc \t\r\nSub\nx;\nPROC\n", 30, false, 1, 1},
    {"AKeywordWithoutANameAtFileLevelIsPlain", "FUNCTION \nx;\n", 13},
    {"WindowsOfKeywordsWithoutANameAreTaken", repeated("PROCEDURE\n", 13) + repeated("sub\t\r\nSTATIC \n", 5), 200,
     false, 1, 1},
    {"LoneWordsBeforeAnyRecordAreTaken", "PROCEDURE\nSTATIC\nquitting\nRETURNS\n", 34, false, 0, 0, false, false},
    {"StopsAtALoneQuitBeforeAnyRecord", "a\nQuit  \n", 2, false, 1, 1, false, false},
    {"ALoneWordThatOnlyBeginsLikeAKeywordCountsItsBrace", "PROC{\nx;\n", 9, false, 1, 2},
    {"StopsAtALoneWordBeforeAParenthesisAtFileLevel", "a;\nPROC(\n", 3},
    {"AKeywordOverAWindowsEndWithoutANameIsPlain", std::string(58, ' ') + "x;\n  procedure   \nz;\n", 79},
    {"AWordThatOnlyBeginsLikeAKeywordIsPlain", "Processing x\nfunctional\nsubtotal = 1;\n", 38, false, 1, 1},
    {"StopsAtAKeywordWithANameInParentheses", "a\nFUNCTION (x)\n", 2, false, 1, 1},
    {"AParenthesisGluedToAKeywordMakesNoKeyword", "FUNCTION(x)\n", 12, false, 1, 1},
    {"StopsAtAKeywordWithABrace", "a\nPROC {\n", 2, false, 1, 1},
    {"StopsAtAKeywordWithACommentInTheWord", "a\nPROC/**/Go\n", 2, false, 1, 1},
    {"StopsAtAWordWithACommentToBlank", "a\nProcess/* c */ x\n", 2, false, 1, 1},
    // A CR not followed by a line feed is dropped, joining the bytes around it.
    {"AKeywordWithABareCarriageReturnAndNoNameIsPlain", "a\nPROC \r \n", 10, false, 1, 1},
    {"ABareCarriageReturnJoinsAKeyword", "a\nx\ry\nPRO\rC Main\n", 6, false, 1, 1},
    {"ABareCarriageReturnJoinsAName", "a\nPROC \r\rMain\n", 2, false, 1, 1},
    {"ABareCarriageReturnJoinsACommentsStart", "x\r\n/\r* f(x)\nint g(y)\n", 21, false, 0, 0, false, true,
     true, true},
    {"ABareCarriageReturnJoinsACommentsEnd", "x\n*\r/\nf(x)\n", 6, true, 0, 0, false, true, true, false},
    {"ABareCarriageReturnBeforeACtrlZStops", "a\nx\ry\x1A\n", 2, false, 1, 1},
    {"LinesWithBareCarriageReturnsGoOnInTheirState", repeated("{\r\n}\r\r\n\r{x\r}\n", 400) + "f(x)\n",
     400 * 13, false, 0, 0},
    {"AKeywordCutByANulHasNoName", std::string("a\nPROC\0 Main\n", 13), 13, false, 1, 1},
    {"StopsAtAKeywordWithANameBeforeANul", std::string("a\nPROC Main\0\n", 13), 2, false, 1, 1},
    {"StopsAtAReturnCutByANulBeforeAnyRecord", std::string("a\nRETU\0x\n", 9), 2, false, 1, 1, false, false},
    {"StopsAtALoneReturnBeforeAnyRecord", "a\nRETURN\n", 2, false, 1, 1, false, false},
    {"AStaticPrefixBeforeAnOrdinaryWordIsPlain", "a\nstatus x\nSTATIC\n", 18, false, 1, 1},
    {"AStaticPrototypeIsPlain", "static int f(int a);\n", 21},
    {"StopsAtAStaticPrefixBeforeProc", "a\nstatic x proc\n", 2, false, 1, 1},
    {"StopsAtAStaticPrefixWithACommentToBlank", "a\nstatic /* c */ FUNCTION f\n", 2, false, 1, 1},
    {"StopsAtAStaticReturnBeforeAnyRecord", "a\nstatic return\n", 2, false, 1, 1, false, false},
    {"StopsAtAStaticKeyword", "a\nSTATIC FUNCTION X\n", 2, false, 1, 1},
    {"StopsAtProcAsTheSecondWord", "a\nmain   Proc near\n", 2, false, 1, 1},
    {"ProcAsTheThirdWordIsPlain", "a b proc\n", 9, false, 1, 1},
    {"StopsAtProcAfterALongFirstWord", std::string(70, 'x') + "\tproc\n", 0, false, 1, 1},
    {"StopsAtProcAfterLongBlanks", "x" + std::string(70, ' ') + "proc\n", 0, false, 1, 1},
    {"ReturnCountsOnlyBeforeAnyRecord", "a\nreturn 0;\n", 2, false, 1, 1, false, false},
    {"ReturnAfterARecordIsPlain", "a\nreturn 0;\n", 12, false, 1, 1},
    {"BracesOfABodyAreCounted", "if (a) {\n  b();\n}\n  {{\n", 23, false, 1, 3},
    {"TheBraceClosingABodyLeadsToFileLevel", "  x;\n}\nint f(void)\n", 7, false, 1, 0},
    {"StopsWhereAParenthesisFollowsTheClosingBrace", "  x;\n} f(a)\n", 5, false, 1, 1},
    {"ABraceAtFileLevelLeadsIntoABody", "struct s {\n  int f(x);\n};\n", 26, false, 0, 0},
    {"ABraceAtFileLevelWithMoreOnTheLine", "enum { a, b(c) } x;\nint g(y)\n", 20, false, 0, 0},
    {"AParenthesisBackAtFileLevelStops", "enum { a } b(c)\n", 0, false, 0, 0},
    {"AParenthesisBackAtFileLevelDiscardedOnItsLineIsPlain", "enum { a } b(c);\n", 17, false, 0, 0},
    {"LinesOfBracesInTurnAreTaken", repeated("{\n}\n", 40) + "int f(x)\n", 160},
    {"BracePairsAreTaken", repeated("{}\n", 30) + "int f(x)\n", 90},
    {"AParenthesisAfterBodiesInTheirWindowStops", "{\n}\n{ f(x) }\nint g(y)\n", 13},
    {"AParenthesisAfterBodiesInALaterWindowStops", repeated("{\n}\n", 20) + std::string(30, ' ') + "f(x)\n", 80},
    {"AParenthesisWhereTheDepthStaysOffZeroIsPlain", "}\n}\nf(x)\n{\n", 11, false, 3, 2},
    {"AParenthesisWhereClosingBracesReachZeroStops", "}\n}\nf(x)\n{\n", 4, false, 2, 0},
    {"AParenthesisWhereOpeningBracesReachZeroStops", "{\n{\n g(x)\n", 4, false, -2, 0},
    {"APrototypeAfterABodyIsPlain", "}\nint p(int a);\n{\n", 18, false, 1, 1},
    {"AStrayBraceAtFileLevel", "}\nx;\n", 5, false, 0, -1},
    {"ABodyClosedAndOpenedOnALineGoesOn", "} else {\n  x;\n}\n", 16, false, 1, 0},
    {"AParenthesisAfterBracePairsStops", "{}\n{ }\nint f(x)\n", 7},
    {"AKeywordAfterWholeCommentsStops", "/**/\n/*/\nFUNCTION F\n", 9},
    {"NegativeDepthCountsUpTowardZero", "}\n}\n{\n", 6, false, -3, -4},
    {"BracesOfCommentWordLinesDoNotCount", "* {\n; {\n// {\n/x {\n", 18, false, 1, 2},
    {"ALineOnlyAfterItsLineFeed", "a;\nb {", 3, false, 1, 1},
    {"AtFileLevelAParenthesisStops", "int x;\nint f(void)\n", 7},
    {"AtFileLevelASemicolonIsPlain", "int x;\n#define A 1\n", 19},
    {"APrototypeIsPlain", "int f(int (*g)(void));\nx = (a) + b(c); y(d) #\n", 46},
    {"AParenthesisWithoutANameIsPlain", "x = (a)\n", 8},
    {"AParenthesisOfACommentWordLineIsPlain", "; call f(x)\n* f(y)\n// g(z)\n", 27},
    {"ADefineLeavesItsNamePending", "a;\n#define M(a) a\n", 3},
    {"ACommentHidesTheSemicolon", "int f(x) /* ; */\n", 0},
    {"ABraceBeforeTheSemicolon", "int f(x) { ;\n", 0},
    {"ABraceAfterThePrototype", "int f(x); {\n", 12, false, 0, 1},
    {"ANameStillPendingAtTheLineEnd", "int f(x)\n", 0},
    {"WithANamePendingASemicolonStops", "int a\n  b;\n", 6, false, 0, 0, true},
    {"WithANamePendingAParenthesisIsPlain", "  (b)\n", 6, false, 0, 0, true},
    {"WithoutCParsingBracesArePlain", "}\n{\n(\n", 6, false, 0, 0, false, true, false},
    // A NUL ends its line's text.
    {"ALineIsCutAtItsNul", std::string("a\nb\0c\n", 6), 6, false, 1, 1},
    {"ANulAfterALinesFirstByteIsPlain", std::string("a\n \0\n", 5), 5, false, 1, 1},
    {"NothingAfterANulActsAtFileLevel", std::string("x\0 f(y) {\nz;\n", 13), 13},
    {"BracesBeforeANulCountAndThoseAfterItDoNot", std::string("{\0}}\nz;\n", 8), 8, false, 1, 2},
    {"ANulHidesTheCommentsEnd", std::string("x\0 */ y\nz\n", 10), 10, true, 0, 0, false, true, true, true},
    {"ANulHidesThePendingNamesSemicolon", std::string("x\0;\n", 4), 4, false, 0, 0, true},
    {"AParenthesisBeforeANulStops", std::string("f(x)\0;\n", 7), 0},
    {"ANulLineStopsAtACtrlZAfterTheNul", std::string("a\nx\0\x1A\n", 6), 2, false, 1, 1},
    {"EveryNulLineOfAWindowIsCut", std::string("a\0}\n\0\0}\n{\0\0{\nb;\0}\n", 18), 18, false, 1, 2},
    {"NulLinesBeforeACtrlZInTheirWindowAreCutOneByOne", std::string("a\0}\n{\0\nc\x1A\n", 10), 7, false, 1, 2},
    {"AParenthesisBeforeANulOfALaterLineStops", std::string("x\0(\nf(y)\0;\nz;\n", 14), 4},
    {"ACommentsEndBeforeANulOfALaterLineStops", std::string("a\0*/\n*/\0\nb\n", 11), 5, true, 0, 0, false, true,
     true, true},
    {"ANulLineOverAWindowsEndIsPlain", std::string(58, ' ') + "x;\n" + std::string("a\0bcdefghij\n", 12), 73, false, 1,
     1},
    {"ANulLineOverAWindowsEndStopsAtACtrlZ", std::string(58, ' ') + "x;\n" + std::string("a\0bcdefghij\x1A\n", 13), 61,
     false, 1, 1},
    {"ANulLineTooLongForAReadStops", "x;\n" + std::string("a\0", 2) + std::string(1000, 'b') + "\nz;\n", 3, false, 1, 1},
    {"BracesAfterANulPastItsWindowDoNotCount", std::string("{\0", 2) + std::string(70, '}') + "\nz;\n", 76, false, 1, 2},
    {"ANulHidesTheCommentsEndPastItsWindow", std::string("x\0", 2) + std::string(70, ' ') + "*/ y\nz\n", 79, true, 0, 0,
     false, true, true, true},
    {"ANulHidesThePendingNamesSemicolonPastItsWindow", std::string("x\0", 2) + std::string(70, ' ') + ";\n", 74, false, 0,
     0, true},
    {"CtrlZStops", "a\nb\x1A\n", 2, false, 1, 1},
    {"ALineBeginningWithANulIsPlain", std::string("a\n\0{ PROC x(\n\0/* \r \nz;\n", 23), 23, false, 1, 1},
    {"ALineBeginningWithANulAtFileLevelIsPlain", std::string("\0int f(x) {\n\0}\nz;\n", 18), 18},
    {"ALineBeginningWithANulLeavesACommentOpen", std::string("\0 */ x\nstill\n", 13), 13, true, 0, 0, false, true, true,
     true},
    {"ALineBeginningWithANulStopsAtACtrlZ", std::string("a\n\0x\x1A\n", 6), 2, false, 1, 1},
    {"ALineBeginningWithANulOverAWindowsEndIsPlain", std::string(60, ' ') + "x;\n" + std::string("\0xxxxxxxxxx\n", 12),
     75, false, 1, 1},
    {"LoneCarriageReturnStops", "a\nPRO\rC x\n", 2, false, 1, 1},
    {"CarriageReturnLineFeedIsPlain", "a\r\nb\r\n", 6, false, 1, 1},
    {"ALongLineIsLeftToTheFullRules", "a\n" + std::string(999, 'x') + "\n", 2, false, 1, 1},
    {"ALineOfOneReadIsTaken", "a\n" + std::string(998, 'x') + "\nb\n", 1003, false, 1, 1},
    // Block comments.
    {"CommentLinesAreTaken", "  still a comment { ( PROC\n", 27, true, 0, 0, false, true, true, true},
    {"CommentClosedAloneOnItsLine", "text\n  */  \nx;\n", 15, true, 1, 1},
    {"CommentClosedBeforeAWordStops", "text\n */ FUNCTION F\n", 5, true, 1, 1, false, true, true, true},
    {"CommentOpenedAndClosedOnALine", "x = 1; /* { ( */ y;\nz;\n", 23, false, 1, 1},
    {"CommentOpenedAfterABrace", "  x { /* open\n } still\n */\n", 27, false, 1, 2},
    {"ACommentOpenedInASlashSlashCountsItsBraces", "//*/}\n  //* c */ {{\n", 20, false, 2, 3},
    {"ACommentOpenedAfterAStarLeavesItsBracesUncounted", "*/*/{\n;/**/{\nx;\n", 16, false, 1, 1},
    {"CommentBeforeTheFirstWordStops", "/* c */ FUNCTION F\n", 0, false, 1, 1},
    {"BlankedCommentLeavesNoWord", "/* c */  \nx;\n", 13, false, 0, 0},
    {"SlashStarSlashIsAWholeComment", "/*/\ny;\n", 7, false, 1, 1},
    {"SecondCommentOnALineIsText", "x /* a */ y /* b\nz;\n", 20, false, 1, 1},
    {"ACommentWordAfterACommentIsPlain", "/*/*/*/*\n/**/ // f(x) {\n/* */;x(\nz;\n", 36},
    {"ACommentWordAfterTheCommentsEndIsPlain", "x\n */ * f(x) {\nz;\n", 18, true, 0, 0},
    {"ASecondCommentOpenAfterACommentIsNoCommentWord", "/**/ /* x\nz;\n", 0},
    {"ACommentWordAfterACommentOnALineLongerThanAWindow", "/**/*" + std::string(100, '{') + "\nz;\n", 109, false, 1, 1},
    {"ACommentWordAfterTheCommentsEndOnALongLine", "*/;" + std::string(100, '(') + "\nz;\n", 107, true, 0, 0},
    {"ALongLineAfterACommentWordStopsAtANul", "/**/*" + std::string(100, 'x') + std::string("\0\nz;\n", 5), 0, false, 1, 1},
    {"ALongLineAfterACommentWordStopsAtACtrlZ", "/**/*" + std::string(100, 'x') + "\x1A\nz;\n", 0, false, 1, 1},
    {"ALongCommentWordLineTooLongForARead", "/**/*" + std::string(1100, 'x') + "\nz;\n", 0, false, 1, 1},
    {"AWordAfterACommentOnALongLineStops", "/**/x" + std::string(100, ' ') + "\nz;\n", 0, false, 1, 1},
    {"ACommentOpenedOnALongLineStops", "/*" + std::string(100, ' ') + "\nz;\n", 0, false, 1, 1},
    {"LinesOfCommentMarksInTurnAreTaken", repeated("/*\n*/\n", 30) + "FUNCTION F\n", 180},
    {"WholeCommentsAreTaken", repeated("/**/\n/*/\n", 20) + "FUNCTION F\n", 180},
    {"AKeywordAfterACommentClosedInItsWindowStops", "/*\n*/\nFUNCTION F\n", 6},
    {"ACommentOpenedAtAWindowsEndIsWalkedInTheNext", std::string(61, ' ') + "/*\n*/\nFUNCTION F\n", 67},
    {"BracesInACommentOpenedInItsWindowDoNotCount", "{ /*\n}\n*/\n}\n{ /* { */\n", 22, false, 0, 1},
    {"AParenthesisAfterACommentClosedInItsWindowStops", "x\n*/\nint f(x)\n", 5, true, 0, 0, false, true, true,
     false},
    {"ACommentClosedInItsWindowLeavesItsBodyOpen", "/*\n*/ \n f(x);\n}\nint g(y)\n", 16, false, 1, 0},
    {"AWordAfterACommentClosedInItsWindowStops", "/*\n*/ x\n", 3, false, 0, 0, false, true, true, true},
    {"ANulAfterACommentsStartStops", std::string("x /* \0 */\ny\n", 12), 0},
    {"ASlashAloneAfterACommentIsNoCommentWord", "x\n *//\nz;\n", 2, true, 1, 1, false, true, true, true},
    // The full rules take such a line from inside the comment, where the
    // "/*" after its "*/" opens nothing.
    {"ALongLineAfterTheCommentsEndStopsInTheCommentAtANul",
     "x\n*///" + std::string(70, 'x') + " /*" + std::string("\0\nz;\n", 5), 2, true, 0, 0, false, true, true, true},
    {"ALongLineAfterTheCommentsEndStopsInTheCommentWhenTooLongForARead",
     "x\n*/;" + std::string(1100, 'x') + "\nz;\n", 2, true, 0, 0, false, true, true, true},
};

class Walks : public testing::TestWithParam<WalkCase> {};

// The skipper writes no record: a record handed to this sink is a fault.
struct NoRecords final : RecordSink {
    // The first operation does nothing, the second fails the test but lets it run on, so that the
    // checks after the walk still report, and the third ends the whole process.
    static constexpr Operations operations = {
        [](RecordSink&) {},
        [](RecordSink&, const char* record, size_t len) { ADD_FAILURE() << std::string(record, len); },
        [](RecordSink&, int) { std::abort(); },
    };
    // The table is static, so it exists before the base class is constructed with it.
    NoRecords() : RecordSink(operations) {}
};

// Puts a file into the state of the case, lets the skipper walk over the text once and compares
// the bytes taken and the state left behind.
TEST_P(Walks, TakeThePlainLinesOnly)
{
    if (!line_masks_supported()) GTEST_SKIP() << "no AVX2 here";
    const WalkCase& c = GetParam();
    ScanSettings settings;
    settings.c_parsing = c.c_parsing;
    settings.skip_plain_lines = true;
    // Needed only to make up the context; the text comes from padded below.
    ScanBuffers no_buffers;
    // Read again after the walk, so the checks hold only because the context refers to this object
    // instead of keeping a copy.
    CDetectorState detector;
    detector.brace_depth = c.depth;
    detector.pending = c.pending;
    NoRecords no_records;
    ScanContext context{settings, no_buffers, detector, no_records};
    FileScan scan{context, "F.C", "F.C"};
    scan.file_tagged = c.tagged;
    scan.in_block_comment = c.in_comment;
    // The masks take 64 bytes at a time and look past them, so a window that starts near the end
    // of the text reads beyond it. Two windows of NULs keep those reads inside the string.
    std::string padded = c.text + std::string(128, '\0');
    // The size is that of the text without its padding; the NULs after it must not count as part
    // of a line.
    size_t taken = skip_plain_lines(scan, padded.data(), c.text.size());
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(detector.brace_depth, c.depth_after);
    EXPECT_EQ(scan.in_block_comment, c.in_comment_after);
    // A line that would set or clear the pending name must be left to the full rules, so the walk
    // may not change it in any case.
    EXPECT_EQ(detector.pending, c.pending);
}

// googletest takes the names for test names, so each case needs one of its own, made of letters
// and digits without blanks.
INSTANTIATE_TEST_SUITE_P(Skipper, Walks, testing::ValuesIn(walk_cases),
                         [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

// Scans the files in the order given, naming each one in the specs; two calls that differ in
// skipping alone must give equal results.
ScanResult scan_with_skipping(bool skipping, const std::vector<SourceFile>& files, bool c_parsing)
{
    ScanSettings settings;
    settings.c_parsing = c_parsing;
    settings.skip_plain_lines = skipping;
    std::vector<std::string> specs;
    for (const SourceFile& file : files) specs.push_back(file.name);
    return run_scan(files, specs, settings);
}

// The scan without skipping is the reference. Tags and records are compared separately, and a
// difference in one does not keep the other from being reported.
void expect_same_scan(const std::vector<SourceFile>& files, bool c_parsing)
{
    ScanResult without = scan_with_skipping(false, files, c_parsing);
    ScanResult with = scan_with_skipping(true, files, c_parsing);
    EXPECT_EQ(with.tags, without.tags);
    EXPECT_EQ(with.records, without.records);
}

TEST(SkippingPlainLines, WritesTheSameRecordsAsTheFullRules)
{
    if (!line_masks_supported()) GTEST_SKIP() << "no AVX2 here";
    std::mt19937 random(4711);
    // C/C++ parsing is off in each fifth round, 30 of the 150, where braces and parentheses are
    // plain to the skipper.
    for (int round = 0; round < 150; ++round) {
        std::vector<SourceFile> files;
        // One to four files, named F0.C, F1.PRG, F2.C and F3.PRG in turn, so that a scan of
        // several files mixes both kinds.
        int count = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < count; ++i)
            files.push_back({std::string("F").append(std::to_string(i)) + (i % 2 ? ".PRG" : ".C"),
                             random_source(random, random() % 300)});
        expect_same_scan(files, round % 5 != 0);
        // The seed is fixed, so the round number is enough to find the failing files again.
        if (HasFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
}

// Each line of the table at every offset around a window's end, after
// plain lines of a body, at file level and in a block comment.
TEST(SkippingPlainLines, SameRecordsWithLinesAtEveryWindowOffset)
{
    if (!line_masks_supported()) GTEST_SKIP() << "no AVX2 here";
    // Some entries are two lines or more, which lets the window's end fall between them too. "ab/"
    // and "*c", or "pr" and "oc", are parted by a line feed and must not join, while a lone CR, as
    // in "PRO\rC y", is dropped and joins what stands around it.
    const std::string lines[] = {
        "int f(void)\n{\n", "  }\n", "}\n", "  /* one */ x;\n", "/* open\n", "  */\n", "  */ x\n",
        "main PROC\n", "static int g(void) {\n", "a /*/ b\n", "x = a{b}c;\n", "*p = { 0 };\n",
        "PRO\rC y\n", "/\r* f(x)\n", "*\r\r/ {\n", "x\ry\n", "PROC \r\n", "{\r}\r\n",
        "return 0;\n", "FUNCTION Go\n", "// {\n", "ab/\n*c\n", "pr\noc\n",
        "int p(int a);\n", "; f(x) {\n", "q(a) /* ; */\n", "r(a) ; s(b)\n", "t(a) # u(b);\n",
        "struct t {\n", "enum { a, b } c;\n", "} d(e)\n", "} { f(g) }\n", "static x PROC\n",
        "//*/}\n", "  //* c */ {\n", "//**/ }\n", "*/*/{\n", ";/* c */ }\n",
        "Static /* c */ func f\n", "STAT\tsub g\n", "static int h(int a);\n",
        "PROCEDURE\n", "func \t\r\n", "SUB(\n", "Processing {\n", "FUNC/**/F\n", "procedure 1x\n",
        "PROC x /* c\n", "return\n", "/*/*/*/*\n", "/**/ // f(x) {\n", "/**/ /* f(x)\n", "*/ * {\n",
        "/**/*" + std::string(100, '{') + "\n", "/*/*" + std::string(70, '(') + "\x1A\n",
        std::string("\0PROC x {\n", 10), std::string("\0*/ }\n", 6), std::string("\0\x1A\n", 3),
        std::string("\0P\0R\0O\0C\0 \0M\0a\0i\0n\0\r\0\n", 22),
        "*///" + std::string(70, '\xff') + " /*" + std::string("\0\n", 2),
        std::string("RETU\0x\n", 7), std::string("PROC \0Go\n", 9), std::string("PROC Go\0\n", 9),
        std::string("x\0 */ f(y) {\n", 13), std::string("f(x)\0;\n", 7), std::string("{\0}}\n", 5),
        std::string("STATIC FUNC\0 x\n", 15), std::string("a\0\x1A\n", 4), std::string("}\0{\n", 4),
        std::string("a\0", 2) + std::string(70, '}') + "\n", std::string("x\0", 2) + std::string(70, ' ') + "*/ f(y) {\n",
        std::string("\0", 1) + std::string(80, 'x') + " PROC\x1A\n",
        std::string("a\0}\n\0\0}\n{\0\0{\nb;\0}\n", 18), std::string("x\0(\nf(y)\0;\n", 11),
        std::string("a\0*/\n*/\0\n", 9), "{}\n{}\n", "/**/\n/*/\n{ /* c */ }\n", "} else {\n} f(x)\n",
    };
    const std::string contexts[] = {"void h(void) {\n", "", "/*\n"};
    for (const std::string& context : contexts) {
        for (const std::string& line : lines) {
            // The line starts 3 bytes after the blanks, for the empty context at bytes 53 to 142.
            // These are 90 starts in a row, more than the 64 of a window, so each offset comes up
            // at least once, with the line reaching over the window's end for some of them.
            for (size_t pad = 50; pad < 140; ++pad) {
                // The function after the line shows the state that the line left: if skipping got
                // the depth, the comment or a pending name wrong, the record of k would come out
                // differently or be missing in one of the two scans.
                std::string text = context + std::string(pad, ' ') + "x;\n" + line + "int k(void) {\n}\n";
                expect_same_scan({{"F.C", text}}, true);
                if (HasFailure()) {
                    // The context is not in this message; the compared tags above it have to tell
                    // which one it was.
                    ADD_FAILURE() << "line " << testing::PrintToString(line) << " after " << pad << " blanks";
                    return;
                }
            }
        }
    }
}

// A file over several read buffers: lines cross the buffer ends.
TEST(SkippingPlainLines, SameRecordsOverManyReadBuffers)
{
    if (!line_masks_supported()) GTEST_SKIP() << "no AVX2 here";
    std::mt19937 random(99);
    // Both texts draw on one generator. Inside braces the order of evaluation is fixed from left
    // to right, so BIG.C gets its text first, and the seed gives the same two files with each
    // compiler.
    expect_same_scan({{"BIG.C", random_source(random, 12000)}, {"BIG.PRG", random_source(random, 9000)}}, true);
}

}  // namespace

#endif
