// The server's pieces in-process: the pattern meaning (checked against the
// very cases the Vim plugin's searches must pass), the tags-file reader,
// the framing and the URIs.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "lsp/anywhere_match.h"
#include "lsp/framing.h"
#include "lsp/line_ends.h"
#include "lsp/pattern_search.h"
#include "lsp/source_text.h"
#include "lsp/text_decoding.h"
#include "lsp/uri.h"
#include "tagsfile/tags_reader.h"

namespace {

// A Vim string literal in double quotes: \\, \", \t, \r and \xNN escapes.
std::string vim_string(const std::string& literal)
{
    std::string out;
    for (size_t i = 1; i + 1 < literal.size(); ++i) {
        char c = literal[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        char next = literal[++i];
        if (next == 't') out += '\t';
        else if (next == 'r') out += '\r';
        else if (next == 'x') {
            out += static_cast<char>(std::stoi(literal.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else out += next;
    }
    return out;
}

std::vector<std::string> split_tabs(const std::string& row)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = row.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(row.substr(start, tab - start));
    fields.push_back(row.substr(start));
    return fields;
}

TEST(PatternMeaning, SameAsTheVimPluginsSearches)
{
    std::ifstream cases(BRAMBLEX_PATTERN_CASES);
    ASSERT_TRUE(cases) << BRAMBLEX_PATTERN_CASES;
    std::string row;
    int checked = 0;
    while (std::getline(cases, row)) {
        std::vector<std::string> fields = split_tabs(row);
        if (row.empty() || row[0] == '#' || fields.size() != 4) continue;
        std::string name = vim_string(fields[0]);
        std::string pattern = vim_string(fields[1]);
        std::string line = vim_string(fields[2]);
        TagsRecord record{name, "x.prg", pattern, tag_shape(name, pattern)};
        bool expected = fields[3] == "match";
        EXPECT_EQ(pattern_matches_line(record, line), expected) << row;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// The tool writes a block comment before a C name as blanks; the line still
// holds the comment.
TEST(PatternMeaning, CPatternsWhereTheToolBlankedAComment)
{
    struct Case {
        const char* pattern;
        const char* line;
        bool matches;
    };
    const Case cases[] = {
        {"           int f(void)", "/*static*/ int f(void)", true},
        {"           int f(void)", "/*static*/ int f(void) {", true},
        {"           int f(void)", "/* a longer comment */ int f(void)", true},
        {"           int f(void)", "/*a*/ /*b*/int f(void)", true},
        {"int           g(int a /? x ?/)", "int /* two */ g(int a /* x */)", true},
        {"int     f(void)", "int/*x*/f(void)", true},
        {"              int h(void) /? after ?/", "   /* lead */ int h(void) /* after */", true},
        {"           int f(void)", "/*static*/ int f(void);", false},
        {"           int f(void)", "int f(void)", false},
        {"           int f(void)", "/*static*/ int g(void)", false},
        {"           int f(void)", "/*static int f(void)", false},
        {"int f(void)", "int /* c */ f(void)", false},  // one blank was no comment
        {"int     f(void)", "int /**/ f(void)", true},
        {"int f(void)", "int /* f */(void)", false},
        {"int           g(void)", "int g(void) /* comment after */", false},
    };
    for (const Case& c : cases) {
        TagsRecord record{"f", "x.c", c.pattern, TagShape::c_function};
        EXPECT_EQ(pattern_matches_line(record, c.line), c.matches) << c.pattern << " | " << c.line;
    }
}

// The plain meaning of a pattern that may begin anywhere, by trying every
// way: 'a' literal, '?' any character, ' ' a run of blanks (for "[ \t]@").
bool plain_match_from(const std::u32string& pieces, size_t piece, const std::u32string& line, size_t at)
{
    if (piece == pieces.size()) return true;
    char32_t c = pieces[piece];
    if (c == U' ')
        return plain_match_from(pieces, piece + 1, line, at) ||
               (at < line.size() && (line[at] == U' ' || line[at] == U'\t') && plain_match_from(pieces, piece, line, at + 1));
    if (at >= line.size()) return false;
    return (c == U'?' || line[at] == c) && plain_match_from(pieces, piece + 1, line, at + 1);
}

// The sets of positions cross words of 64 bits: lines up to 300 characters,
// runs of '?' and of blanks longer than a word.
TEST(PatternMeaning, AnywhereAgreesWithAPlainSearch)
{
    std::mt19937 random(2024);
    const char32_t line_chars[] = {U'a', U'b', U' ', U'\t', U'\u00e9'};
    const char32_t piece_chars[] = {U'a', U'b', U'?', U' ', U'\u00e9'};
    int matched = 0;
    for (int round = 0; round < 3000; ++round) {
        std::u32string line;
        size_t length = random() % 300;
        // Long runs of one character make long runs of blanks.
        while (line.size() < length) line.append(1 + random() % 80, line_chars[random() % 5]);
        std::u32string pieces;
        size_t count = random() % 8;
        for (size_t i = 0; i < count; ++i) {
            char32_t c = piece_chars[random() % 5];
            pieces.append(c == U'?' ? 1 + random() % 100 : 1, c);
        }
        std::u32string pattern;
        for (char32_t c : pieces) pattern += c == U' ' ? std::u32string(U"[ \\t]@") : std::u32string(1, c);
        bool expected = false;
        for (size_t at = 0; at <= line.size() && !expected; ++at) expected = plain_match_from(pieces, 0, line, at);
        ASSERT_EQ(pattern_occurs_in(pattern, line), expected) << round;
        matched += expected;
    }
    EXPECT_GT(matched, 300);
    EXPECT_LT(matched, 2700);
}

// Characters, not bytes: the '?' of a record of no known shape is one
// character of a UTF-8 line or one byte of a line in a DOS code page.
TEST(PatternMeaning, AnywhereCountsCharacters)
{
    auto matches = [](const std::string& pattern, const std::string& line) {
        return pattern_matches_line({"x", "x", pattern, tag_shape("x", pattern)}, line);
    };
    EXPECT_TRUE(matches("?x[ \\t]@", "\xe2\x82\xacx"));    // the euro sign is one character
    EXPECT_FALSE(matches("??x[ \\t]@", "\xe2\x82\xacx"));  // not three
    EXPECT_TRUE(matches("??x[ \\t]@", "\x80\x81x"));        // two bytes of a code page
    EXPECT_TRUE(matches("caf\xc3\xa9[ \\t]@x", "caf\xe9 x"));  // é in UTF-8 or Latin-1
}

TEST(PatternMeaning, NameSpanAndColumns)
{
    EXPECT_EQ(find_name_on_line("Main", "PROCEDURE MainLoop Main").offset, 19u);
    EXPECT_EQ(find_name_on_line("push", "bool MoveStack::push(").offset, 5u + 11u);
    EXPECT_EQ(find_name_on_line("x", "abc").length, 0u);
    EXPECT_EQ(utf16_column("caf\xc3\xa9 Main", 6), 5u);   // é is one unit
    EXPECT_EQ(utf16_column("caf\xe9 Main", 5), 5u);       // no UTF-8: one unit a byte
    EXPECT_EQ(utf16_column("\xf0\x9f\x98\x80x", 4), 2u);  // beyond U+FFFF: two units
    EXPECT_EQ(byte_offset_of_column("caf\xc3\xa9 Main", 5), 6u);
    EXPECT_EQ(byte_offset_of_column("ab", 99), 2u);
    EXPECT_EQ(line_as_utf8("caf\xe9"), "caf\xc3\xa9");
}

std::string shapes(const std::string& text)
{
    static const char* names[] = {"keyword", "static", "assembler", "c", "file", "other", "search", "line"};
    TagsIndex index = read_tags_text(text);
    std::string out;
    TagsRecord r;
    for (RecordWalk walk(index); walk.next(r) != no_record;)
        out += std::string(r.name) + "|" + std::string(r.file) + "|" + std::string(r.pattern) + "|" +
               names[static_cast<int>(r.shape)] + "\n";
    return out;
}

TEST(TagsReader, RecordsAndTheLinesPassedOver)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main\r\n", "Main|MAIN.PRG|PROCEDURE[ \\t]@Main|keyword\n"},
        {"Calc\tM.PRG\t(s)function[ \\t]@Calc\n", "Calc|M.PRG|(s)function[ \\t]@Calc|static\n"},
        {"Start\tB.ASM\tStart[ \\t]@proc\n", "Start|B.ASM|Start[ \\t]@proc|assembler\n"},
        {"f\tT.C\tvoid\tf(char ?p)\n", "f|T.C|void\tf(char ?p)|c\n"},
        {"DATA\tDATA.PRG\t\r\n", "DATA|DATA.PRG||file\n"},
        {"x\tX.C\tx[ \\t]@endp\n", "x|X.C|x[ \\t]@endp|other\n"},
        {"Go\tG.PRG\tSUB[ \\t]@Other\n", "Go|G.PRG|SUB[ \\t]@Other|other\n"},
        {"!_TAG_FILE_SORTED\t1\t/0=unsorted/\nA\ta.c\t\n", "A|a.c||file\n"},
        {"\n\r\n\tx.c\t\nno tabs\none\ttab\nbad name\tx.c\t\nok\t\tpattern\n", ""},
        {"A\ta.c\t\n\x1a" "B\tb.c\t\n", "A|a.c||file\n"},
        {"A\ta.c\t", "A|a.c||file\n"},
        {"A::b~\ta.c\tA::b~()", "A::b~|a.c|A::b~()|c\n"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(shapes(text), expected) << text;
}

TEST(TagsReader, LookupsByNameLastPartAndPrefix)
{
    TagsIndex index = read_tags_text(
        "AddItem\ts.prg\t\nADDITEM\tt.prg\t\nMoveStack::push\tm.cpp\tx\npush\tp.c\tx\nStack::Push\tq.cpp\tx\n"
        "pushAll\tr.c\tx\n");
    auto names = [&](const std::vector<uint32_t>& found) {
        std::string out;
        TagsRecord record;
        for (uint32_t r : found) out += (record_at(index, r, record) ? std::string(record.name) : "?") + " ";
        return out;
    };
    EXPECT_EQ(names(find_tags(index, "AddItem", false)), "AddItem ");
    EXPECT_EQ(names(find_tags(index, "additem", false)), "");
    EXPECT_EQ(names(find_tags(index, "additem", true)), "AddItem ADDITEM ");
    EXPECT_EQ(names(find_tags(index, "push", false)), "MoveStack::push push ");
    EXPECT_EQ(names(find_tags(index, "push", true)), "MoveStack::push push Stack::Push ");
    EXPECT_EQ(names(find_tags(index, "MoveStack::push", false)), "MoveStack::push ");
    EXPECT_EQ(names(find_tags_with_prefix(index, "PU", 10)), "push pushAll ");
    EXPECT_EQ(names(find_tags_with_prefix(index, "", 2)), "AddItem ADDITEM ");
}

std::vector<std::string> frames_of(const std::string& stream, size_t chunk)
{
    MessageReader reader;
    std::vector<std::string> out;
    for (size_t at = 0; at < stream.size(); at += chunk) {
        reader.feed(std::string_view(stream).substr(at, chunk));
        while (std::optional<Frame> frame = reader.next()) {
            if (frame->kind == FrameKind::message) out.push_back(frame->body);
            else out.push_back(frame->kind == FrameKind::bad_header ? "<bad header>" : "<too large>");
        }
    }
    return out;
}

TEST(Framing, FramesComeOutWhateverTheReadsAreCutInto)
{
    std::string stream = "Content-Length: 2\r\n\r\n{}"
                         "content-length:3\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n[1]"
                         "Content-Length: x\r\n\r\n{}"  // bad: the reader looks for the next message
                         "garbage\r\nContent-Length: 1\r\n\r\n5"
                         "Content-Length: 67108865\r\n\r\n";
    stream += std::string(67108865, 'z');
    stream += "\r\nContent-Length: 4\n\nnull";
    std::vector<std::string> expected = {"{}", "[1]", "<bad header>", "5", "<too large>", "null"};
    for (size_t chunk : {size_t{1} << 26, size_t{65536}, size_t{4096}, size_t{7}})
        EXPECT_EQ(frames_of(stream, chunk), expected) << chunk;
    // Byte by byte, on a stream without the big message.
    std::string small = "Content-Length: 2\r\n\r\n{}" + std::string(20000, 'h') + "\r\n\r\nContent-Length: 1\r\n\r\n7";
    EXPECT_EQ(frames_of(small, 1), (std::vector<std::string>{"{}", "<bad header>", "7"}));
    EXPECT_EQ(frame_message("{}"), "Content-Length: 2\r\n\r\n{}");
}

TEST(Framing, ASkippedBodyIsNeverHeld)
{
    MessageReader reader;
    reader.feed("Content-Length: 1000000000\r\n\r\n");
    std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 8; ++i) {
        reader.feed(chunk);
        EXPECT_FALSE(reader.next());
        EXPECT_LT(reader.pending(), 2u << 20);
    }
}

TEST(Uris, PathsAndBack)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"file:///home/a/main.prg", "/home/a/main.prg"},
        {"file://localhost/home/a", "/home/a"},
        {"FILE:///a%20b/caf%C3%A9.prg", "/a b/caf\xc3\xa9.prg"},
        {"file:///a/b%3Fc?query#frag", "/a/b?c"},
        {"file:///a%2", std::nullopt},
        {"file:///a%zz", std::nullopt},
        {"file:///a%00b", std::nullopt},
        {"file://host/a", std::nullopt},
        {"file:a", std::nullopt},
        {"untitled:Untitled-1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [uri, path] : cases) EXPECT_EQ(path_of_file_uri(uri), path) << uri;
    EXPECT_EQ(file_uri_of_path("/a b/caf\xc3\xa9#1.prg"), "file:///a%20b/caf%C3%A9%231.prg");
    EXPECT_EQ(path_of_file_uri(file_uri_of_path("/x/\x01\xff%?")), "/x/\x01\xff%?");
}

// Code pages through the C library: every byte one character, a byte the
// page leaves undefined a replacement character, long texts whole.
TEST(CodePages, BytesBecomeTheirCharacters)
{
    struct Case {
        const char* page;
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {"cp437", "\xB3\xC4 \x84", "\xE2\x94\x82\xE2\x94\x80 \xC3\xA4"},
        {"CP850", "\x9B\xD5", "\xC3\xB8\xC4\xB1"},
        {"cp1252", "\x80\xE4", "\xE2\x82\xAC\xC3\xA4"},
        {"cp1252", "a\x81" "b", "a\xEF\xBF\xBD" "b"},
        {"latin1", "\x80\xFF", "\xC2\x80\xC3\xBF"},
        // Pages where a byte may begin a longer character are converted
        // whole, never byte by byte.
        {"utf-8", "a\xC3\xA9\xFF", "a\xC3\xA9\xEF\xBF\xBD"},
        {"cp932", "x\x82\xA0y", "x\xE3\x81\x82y"},
        {"cp437", std::string(5000, '\xB3') + "x", [] {
             std::string out;
             for (int i = 0; i < 5000; ++i) out += "\xE2\x94\x82";
             return out + "x";
         }()},
    };
    for (const Case& c : cases) {
        std::optional<CodePage> page = CodePage::open(c.page);
        ASSERT_TRUE(page) << c.page;
        EXPECT_EQ(page->to_utf8(c.bytes), c.utf8) << c.page << " " << testing::PrintToString(c.bytes.substr(0, 8));
    }
    EXPECT_FALSE(CodePage::open("no-such-page"));
    EXPECT_FALSE(CodePage::open(""));
}

// Text that is valid UTF-8 is never decoded again, and a record's fields
// are decoded each on its own.
TEST(CodePages, OnlyTextThatIsNoUtf8IsDecoded)
{
    TextDecoding cp437;
    EXPECT_EQ(cp437.name(), "cp437");
    EXPECT_EQ(cp437.as_utf8("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(cp437.as_utf8("caf\x82"), "caf\xC3\xA9");
    TagsRecord raw{"name", "m\x84rz.c", "int f(char c = '\xC3\xA4')", TagShape::c_function};
    DecodedRecord decoded(raw, cp437);
    EXPECT_EQ(decoded.record.name, "name");
    EXPECT_EQ(decoded.record.file, "m\xC3\xA4rz.c");
    EXPECT_EQ(decoded.record.pattern, "int f(char c = '\xC3\xA4')");
    EXPECT_EQ(decoded.record.shape, TagShape::c_function);
}

// Lines cut at LF, CR LF and a lone CR, the search for a line end taking
// eight bytes at a time: fixed cases, then random texts of few bytes held
// against a byte-by-byte cut, line ends at every offset in a word.
std::vector<std::string> lines_cut_byte_by_byte(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') {
            line += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(LineEnds, CutAsTheProtocolCounts)
{
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\n\r\n\r", {"", "", ""}},
        {"0123456789abcdef\rx", {"0123456789abcdef", "x"}},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<std::string> found;
        for (std::string_view line : split_lines(text)) found.emplace_back(line);
        EXPECT_EQ(found, expected) << testing::PrintToString(text);
    }
    std::mt19937 random(26);
    const char pieces[] = {'a', 'b', '\n', '\r', '\x8d', '\x8a'};
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (size_t n = random() % 40; n > 0; --n) text += pieces[random() % std::size(pieces)];
        std::vector<std::string> found;
        for (std::string_view line : split_lines(text)) found.emplace_back(line);
        ASSERT_EQ(found, lines_cut_byte_by_byte(text)) << testing::PrintToString(text);
        size_t ends = 0;
        for (size_t start = 0; start < text.size(); start = line_holding(text, start).next) {
            EXPECT_EQ(line_ends_before(text, start), ends) << testing::PrintToString(text) << " at " << start;
            ++ends;
        }
    }
}

}  // namespace
