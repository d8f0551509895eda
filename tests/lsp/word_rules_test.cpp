// The word rules in-process: occurrences of a name by each language's
// letter case, comments and strings; the call open at a cursor; the
// signature of a definition line; the cancels noted as input is read.
#include <gtest/gtest.h>

#include "lsp/incoming.h"
#include "lsp/reference_search.h"
#include "lsp/signature_help.h"
#include "lsp/text_positions.h"

namespace {

// "line:column" (both 0-based, UTF-16 columns) of each occurrence.
std::vector<std::string> occurrences(const std::string& text, const std::string& name, Language language)
{
    std::string fold_buffer;
    std::vector<std::string> out;
    // Lines and columns both count from 0, so a name at the very start of a text gives "0:0". The
    // places are kept in the order returned, which makes the order part of what each case checks.
    for (const Place& place : places_of_name(text, name, language, fold_buffer))
        out.push_back(std::to_string(place.line) + ":" + std::to_string(place.start));
    return out;
}

// One text searched for one name under one language's rules, with the places expected in text
// order.
struct OccurrenceCase {
    const char* what;
    Language language;
    // A std::string rather than a const char*, because one case holds NUL bytes and gives its
    // length outright; as a C string it would end at its first byte.
    std::string text;
    const char* name;
    std::vector<std::string> expected;
};

TEST(WordRules, OccurrencesByLetterCaseCommentsAndStrings)
{
    // Columns are counted by hand. In "Count2 xCount Count_ Count(1)" the words start at 0, 7, 14
    // and 21; a digit, a letter or an underscore next to the name makes another word, while "("
    // ends it, which leaves 0:21. In the xBase comment case "*" opens a comment as the first
    // non-blank of a line but multiplies in "x := 2 * AddItem", hence 2:9.
    const OccurrenceCase cases[] = {
        {"C keeps letter case", Language::c_family, "Count count COUNT Count", "Count", {"0:0", "0:18"}},
        {"only whole words", Language::c_family, "Count2 xCount Count_ Count(1)", "Count", {"0:21"}},
        {"C comments", Language::c_family, "// Count\n/* Count\nCount */ Count", "Count", {"2:9"}},
        {"C strings with escapes", Language::c_family, "\"Count\" \"a\\\"Count\" 'C' Count", "Count", {"0:23"}},
        {"a string ends at its line end", Language::c_family, "\"open Count\nCount", "Count", {"1:0"}},
        {"xBase ignores letter case", Language::xbase, "AddItem additem ADDITEM", "additem", {"0:0", "0:8", "0:16"}},
        {"xBase comment lines and ends", Language::xbase,
         "* AddItem\n   * AddItem\nx := 2 * AddItem && AddItem\n// AddItem\n/* AddItem */ AddItem",
         "AddItem",
         {"2:9", "4:14"}},
        {"xBase strings in both quotes", Language::xbase, "? \"AddItem\", 'AddItem', AddItem", "AddItem", {"0:24"}},
        {"BASIC comments", Language::basic,
         "' PrintRow\nREM PrintRow\n10 REM PrintRow\nx = 1: rem PrintRow\nREMARK = PrintRow", "printrow", {"4:9"}},
        {"BASIC strings", Language::basic, "PRINT \"PrintRow\"; PrintRow", "PrintRow", {"0:18"}},
        {"BASIC type suffixes make other names", Language::basic, "text$ = text + text%", "text", {"0:8"}},
        {"a BASIC name with its suffix", Language::basic, "text$ = text + TEXT$", "text$", {"0:0", "0:15"}},
        {"assembler comments, strings, names with @", Language::assembler,
         "; crc_step\ndb 'crc_step'\n@@crc_step: CALL CRC_STEP", "crc_step", {"2:17"}},
        {"other files skip nothing", Language::other, "// Count \"Count\"", "Count", {"0:3", "0:10"}},
        {"LF, CR LF and lone CR end lines", Language::c_family, "a\rCount\r\nCount\nCount", "Count",
         {"1:0", "2:0", "3:0"}},
        {"a lone CR ends a line comment", Language::c_family, "// x\rCount", "Count", {"1:0"}},
        {"UTF-16 columns after a two-byte character", Language::c_family, "\xc3\xa9 Count", "Count", {"0:2"}},
        {"bytes that are no UTF-8 count one each", Language::c_family, "\xb3\xb3 Count", "Count", {"0:3"}},
        {"NUL bytes are no name bytes", Language::c_family, std::string("\0Count\0", 7), "Count", {"0:1"}},
        {"an unclosed block comment hides the rest", Language::c_family, "Count /* Count", "Count", {"0:0"}},
    };
    for (const OccurrenceCase& c : cases) EXPECT_EQ(occurrences(c.text, c.name, c.language), c.expected) << c.what;
}

TEST(WordRules, AHugeLineAndBinaryBytes)
{
    // 1 << 20 is 1048576, so the x's fill columns 0 to 1048575, the blank stands at 1048576 and
    // the name at 1048577.
    std::string text(1 << 20, 'x');
    text += " Count";
    EXPECT_EQ(occurrences(text, "Count", Language::c_family), std::vector<std::string>{"0:1048577"});
    std::string binary;
    // The largest product, 65535 * 7919, still fits a 32-bit int. As 251 is prime and does not
    // divide 7919, each run of 251 steps yields every byte value from 0 to 250 once, so NULs,
    // quotes, line ends and bytes that are no valid UTF-8 all turn up.
    for (int i = 0; i < 65536; ++i) binary += static_cast<char>(i * 7919 % 251);
    binary += "\n\"\n/*";  // an open string and comment at the end
    for (Language language : {Language::xbase, Language::basic, Language::assembler, Language::c_family})
        EXPECT_NO_THROW(occurrences(binary, "a", language));
}

TEST(WordRules, LanguageByExtensionAndMapping)
{
    // Keys are lower case and have no dot. "/p/y.PRX" still finds "prx", so the letter case of the
    // path's extension does not matter, and "/p/z.h" shows that a mapped extension gets the mapped
    // language.
    ExtensionLanguages mapped = {{"prx", Language::xbase}, {"h", Language::basic}};
    const std::pair<const char*, Language> cases[] = {
        {"/p/MAIN.PRG", Language::xbase}, {"/p/std.ch", Language::xbase},   {"/p/a.BAS", Language::basic},
        {"/p/io.inc", Language::assembler}, {"/p/x.c++", Language::c_family}, {"/p/x.hpp", Language::c_family},
        {"/p/notes.txt", Language::other}, {"/p.d/Makefile", Language::other}, {"/p/y.PRX", Language::xbase},
        {"/p/z.h", Language::basic},
    };
    for (const auto& [path, language] : cases) EXPECT_EQ(language_of(path, mapped), language) << path;
}

TEST(WordRules, NameUnderTheCursor)
{
    // The number is a byte offset into the text. In "x = AddItem( 1 )" the name fills bytes 4 to
    // 10, so 6 is inside it and 11 is just past its end, which still counts. "Stack::push" at 8
    // gives the last part alone, without its qualifier.
    const std::tuple<const char*, Language, size_t, const char*> cases[] = {
        {"x = AddItem( 1 )", Language::xbase, 6, "AddItem"},
        {"x = AddItem( 1 )", Language::xbase, 11, "AddItem"},  // right after it
        {"PRINT text$", Language::basic, 8, "text$"},
        {"PRINT text$", Language::basic, 11, "text$"},
        {"call @@next", Language::assembler, 7, "@@next"},
        {"a->push(b)", Language::c_family, 4, "push"},
        {"Stack::push", Language::c_family, 8, "push"},
        {"( 1 )", Language::c_family, 1, ""},
    };
    for (const auto& [text, language, offset, expected] : cases) {
        std::optional<ByteSpan> span = word_around(text, offset, language);
        // The end of the span is exclusive. No span becomes an empty string, which is how the "( 1
        // )" case says that no name touches the cursor.
        std::string found = span ? std::string(text).substr(span->start, span->end - span->start) : "";
        EXPECT_EQ(found, expected) << text << " at " << offset;
    }
}

// The text holds the cursor as "|"; the answer is each open call's name
// and commas, the innermost first.
std::string calls_at_bar(std::string text, Language language)
{
    // The text must hold a bar, since erase throws on npos, and the first one is taken as the
    // cursor. Once it is erased, the same number is the offset of the character that followed it.
    size_t cursor = text.find('|');
    text.erase(cursor, 1);
    std::string out;
    for (const OpenCall& call : open_calls(text, cursor, language)) {
        if (!out.empty()) out += ' ';
        // The name comes as byte offsets into the text without the bar, so it must be cut from the
        // erased text.
        out.append(text, call.name.start, call.name.end - call.name.start);
        out += ':';
        out += std::to_string(call.commas);
    }
    return out;
}

TEST(SignatureHelp, OpenCallsAndTheirCommas)
{
    // Commas inside inner brackets, strings and comments do not count: "f(a, g(b), {1, 2}, x[1,
    // 2], |" has four at f's own level. A bracket with no name before it gives no entry, as "f((a,
    // b), |" shows. In xBase a line end drops the open call Foo unless ";" continues the line, and
    // in BASIC "_" does the same job.
    const std::tuple<const char*, Language, const char*> cases[] = {
        {"AddItem( |", Language::xbase, "AddItem:0"},
        {"AddItem( 1, |", Language::xbase, "AddItem:1"},
        {"AddItem( 1, \"a,b\", 'c,d', |", Language::xbase, "AddItem:3"},
        {"Outer( 1, Inner( 2, | ) )", Language::xbase, "Inner:1 Outer:1"},
        {"Outer( 1, Inner( 2, 3 ), |", Language::xbase, "Outer:2"},
        {"f(a, g(b), {1, 2}, x[1, 2], |", Language::c_family, "f:4"},
        {"f((a, b), |", Language::c_family, "f:1"},
        {"f(a, /* , */ b, // ,\n |", Language::c_family, "f:2"},
        {"f(1,\n  2, |", Language::c_family, "f:2"},
        {"Foo( 1,\nBar( |", Language::xbase, "Bar:0"},
        {"Foo( 1, ;\n  2, |", Language::xbase, "Foo:2"},
        {"CALL PrintRow (x, |", Language::basic, "PrintRow:1"},
        {"x = Len$(a, _\n  |", Language::basic, "Len$:1"},
        {"f(1)|", Language::c_family, ""},
        {"void g() { f(1, |", Language::c_family, "f:1"},
        {"void g() { h(1; } f(|", Language::c_family, "f:0"},
        {"* AddItem( 1, |", Language::xbase, ""},
    };
    for (const auto& [text, language, expected] : cases) EXPECT_EQ(calls_at_bar(text, language), expected) << text;
    // Brackets nested beyond any code are forgotten, not held.
    EXPECT_EQ(calls_at_bar(std::string(100000, '(') + "f(1, |", Language::c_family), "f:1");
}

struct SignatureCase {
    const char* text;
    const char* name;
    const char* label;  // nullptr: no signature
    // The expected texts as cut out of the label, without the blanks around them; empty for "()"
    // and for "(void)".
    std::vector<std::string> parameters;
};

TEST(SignatureHelp, SignatureOfADefinitionLine)
{
    // A definition over two lines becomes a label on one, the line end and indentation shrinking
    // to a single blank. The comma within "int (*cb)(int, int)" splits nothing. There is no
    // signature when the bracket opens on a later line than the name, or when ";" or the end of
    // the text comes before the closing bracket.
    const SignatureCase cases[] = {
        {"FUNCTION AddItem( nQty, cCode )\nreturn 1", "AddItem", "FUNCTION AddItem( nQty, cCode )", {"nQty", "cCode"}},
        {"SUB PrintRow (t AS STRING)", "PrintRow", "SUB PrintRow (t AS STRING)", {"t AS STRING"}},
        {"   static char *skip_blanks(char *text)\n{", "skip_blanks", "static char *skip_blanks(char *text)",
         {"char *text"}},
        {"int f(int a,\n      int (*cb)(int, int))\n{", "f", "int f(int a, int (*cb)(int, int))",
         {"int a", "int (*cb)(int, int)"}},
        {"int g(void)\n{", "g", "int g(void)", {}},
        {"PROCEDURE Main()", "Main", "PROCEDURE Main()", {}},
        {"PROCEDURE Main\n? (1)", "Main", nullptr, {}},
        {"int h(int a;\n", "h", nullptr, {}},
        {"int k(int a", "k", nullptr, {}},
    };
    for (const SignatureCase& c : cases) {
        std::string_view text = c.text;
        // Takes the first occurrence, so a case's name must not appear earlier in its text, not
        // even inside another word.
        size_t start = text.find(c.name);
        std::optional<Signature> signature = signature_at(text, start, start + std::string_view(c.name).size());
        if (!c.label) {
            // The label is read only when the check fails, which is when a signature exists; gtest
            // does not evaluate the streamed part otherwise.
            EXPECT_FALSE(signature) << c.text << ": " << signature->label;
            continue;
        }
        // ASSERT rather than EXPECT, because the lines below dereference the signature.
        ASSERT_TRUE(signature) << c.text;
        EXPECT_EQ(signature->label, c.label);
        std::vector<std::string> parameters;
        // Parameter spans are offsets into the label, not into the source text, whose blanks and
        // line ends may differ.
        for (const ByteSpan& p : signature->parameters) parameters.push_back(signature->label.substr(p.start, p.end - p.start));
        EXPECT_EQ(parameters, c.parameters) << c.text;
    }
}

TEST(Positions, OffsetsOfPositionsOverEveryLineEnd)
{
    std::string text = "ab\r\ncd\ref\ngh";
    const std::tuple<size_t, size_t, std::optional<size_t>> cases[] = {
        {0, 1, 1}, {1, 0, 4}, {2, 1, 8}, {3, 2, 12}, {3, 99, 12}, {0, 99, 2}, {4, 0, std::nullopt},
    };
    for (const auto& [line, column, expected] : cases)
        EXPECT_EQ(offset_of_position(text, line, column), expected) << line << ":" << column;
}

std::string framed_body(const std::string& body)
{
    // The length counts the bytes of the body alone, without the header or the blank line.
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(Incoming, CancelsAreNotedAsReadAndForgottenOnceAllIsTaken)
{
    Incoming incoming;
    std::string request = R"({"jsonrpc":"2.0","id":7,"method":"textDocument/references","params":{}})";
    std::string cancel = R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":7}})";
    std::string cancel_text = R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":"x"}})";
    std::string not_a_cancel = R"({"jsonrpc":"2.0","id":9,"method":"$/cancelRequest","params":{"id":8}})";
    incoming.feed(framed_body(request) + framed_body(cancel) + framed_body(not_a_cancel));
    // Fed in two pieces, split inside the header.
    std::string last = framed_body(cancel_text);
    // Cuts after "Conte", so the cancel can be noted only once the second piece completes the
    // frame.
    incoming.feed(last.substr(0, 5));
    incoming.feed(last.substr(5));
    // Asked before any frame is taken: feeding alone must note the cancel. Ids may be numbers or
    // strings, hence 7 and "x".
    EXPECT_TRUE(incoming.cancelled(7));
    EXPECT_TRUE(incoming.cancelled("x"));
    EXPECT_FALSE(incoming.cancelled(8));  // a request named $/cancelRequest cancels nothing
    EXPECT_FALSE(incoming.cancelled(nullptr));
    // Every frame is held in order, the cancels too.
    std::vector<std::string> bodies;
    while (std::optional<Frame> frame = incoming.next()) bodies.push_back(frame->body);
    EXPECT_EQ(bodies, (std::vector<std::string>{request, cancel, not_a_cancel, cancel_text}));
    // Taking the last frame drops the notes; one kept longer would also strike a later request
    // that reuses the id 7.
    EXPECT_FALSE(incoming.cancelled(7));
}

TEST(Incoming, AnswersToTheServersRequestsAreNoted)
{
    Incoming incoming;
    // An answer has a result and no method: id 3 counts although its result is null, and id 5 does
    // not, although it carries a result. The last body has escaped quotes inside a nested object,
    // which must not upset the reading of its id.
    incoming.feed(framed_body(R"({"jsonrpc":"2.0","id":3,"result":null})") +
                  framed_body(R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"no"}})") +
                  framed_body(R"({"jsonrpc":"2.0","id":5,"method":"shutdown","result":1})") +
                  framed_body(R"({"jsonrpc":"2.0","id":"t","result":{"x":"\"a\""}})"));
    EXPECT_TRUE(incoming.answered(3));
    EXPECT_FALSE(incoming.answered(4));  // an error makes no token
    EXPECT_FALSE(incoming.answered(5));  // a request of the client's
    EXPECT_TRUE(incoming.answered("t"));
    // The frames themselves do not matter here; the loop empties the queue so that the notes are
    // forgotten.
    while (incoming.next()) {
    }
    EXPECT_FALSE(incoming.answered(3));
}

}  // namespace
