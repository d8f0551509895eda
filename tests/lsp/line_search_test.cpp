// The server's search for a record's line over a whole text, held against
// the plain search that tries every line of the text split into lines:
// cases that show each rule, then random texts and records.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "lsp/pattern_search.h"
#include "lsp/source_text.h"
#include "reference_line_search.h"
#include "tagsfile/tags_reader.h"

namespace {

struct LineCase {
    const char* what;
    std::string name;
    std::string pattern;
    std::string text;
    size_t line;
};

const LineCase line_cases[] = {
    {"the line the pattern describes", "Main", "PROCEDURE[ \\t]@Main",
     "* x\r\nPROCEDURE MainLoop\r\nPROCEDURE Main\r\n", 2},
    {"no line described: the name as a whole word", "Main", "PROCEDURE[ \\t]@Main", "x\nMainLoop()\nDO Main\nMain", 2},
    {"neither: the first line", "Main", "PROCEDURE[ \\t]@Main", "nothing\nhere\n", 0},
    {"a file record", "data", "", "x := 1\nRETURN\n", 0},
    {"a C pattern, '?' any character", "f", "void f(char ?p)", "void f(char *p);\nvoid f(char *p)\n{\n", 1},
    {"another pattern anywhere in a line", "x", "x[ \\t]@odd", "a x odd\n", 0},
    {"another pattern on a later line", "x", "x[ \\t]@odd", "\na x   odd\n", 1},
    {"a line too long to be a definition", "Main", "PROCEDURE[ \\t]@Main",
     std::string(5000, ' ') + "PROCEDURE Main\nMain\n", 1},
    {"an assembler definition", "crc", "crc[ \\t]@PROC", "crc:\n  call crc\ncrc PROC NEAR\n", 2},
};

TEST(LineSearch, FindsTheLineAndFallsBack)
{
    for (const LineCase& c : line_cases) {
        TagsRecord record{c.name, "x", c.pattern, tag_shape(c.name, c.pattern)};
        SourceText source = split_source_text(c.text);
        EXPECT_EQ(find_record_line_in_text(record, c.text).number, c.line) << c.what;
        EXPECT_EQ(reference_record_line(record, source.lines), c.line) << c.what << " (line by line)";
    }
}

// Texts of few distinct pieces, so that names, keywords and near misses
// meet often; records of every shape the tool writes, and of none.
std::string random_text(std::mt19937& random, const std::string& name)
{
    const std::string pieces[] = {"PROCEDURE", "FUNCTION", "STATIC", "PROC", " ", "\t", "  ", name,
                                  name + "x", "_" + name, "void ", "(char *p)", "odd", "x", "/* c */", "\xc3\xa9",
                                  "\xe9", "*/", "(s)", "{"};
    std::string text;
    int lines = static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
        int count = static_cast<int>(random() % 6);
        for (int j = 0; j < count; ++j) text += pieces[random() % std::size(pieces)];
        // Every kind of line end, a CR CR LF being two of them.
        const char* ends[] = {"\n", "\n", "\r\n", "\r", "\r\r\n"};
        text += ends[random() % std::size(ends)];
    }
    if (random() % 2) text += pieces[random() % std::size(pieces)];
    return text;
}

std::string random_pattern(std::mt19937& random, const std::string& name)
{
    const std::string patterns[] = {"PROCEDURE[ \\t]@" + name, "FUNCTION[ \\t]@" + name,
                                    "STATIC PROCEDURE[ \\t]@" + name, name + "[ \\t]@PROC",
                                    "void " + name + "(char ?p)", name + "[ \\t]@odd", "", "x[ \\t]@odd",
                                    "? " + name};
    return patterns[random() % std::size(patterns)];
}

// Both find the same line wherever the pattern holds the name (as every
// pattern the tool writes does), and for a file record or a pattern of no
// known shape.
TEST(LineSearch, OverTheWholeTextAgreesWithTheSearchLineByLine)
{
    std::mt19937 random(24);
    const std::string names[] = {"Main", "main", "f", "Ma"};
    int compared = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string name = names[random() % std::size(names)];
        std::string pattern = random_pattern(random, name);
        std::string text = random_text(random, name);
        TagsRecord record{name, "x", pattern, tag_shape(name, pattern)};
        bool comparable = pattern.find(name) != std::string::npos || record.shape == TagShape::file ||
                          record.shape == TagShape::other;
        if (!comparable) continue;
        SourceText source = split_source_text(text);
        FoundLine found = find_record_line_in_text(record, text);
        ASSERT_EQ(found.number, reference_record_line(record, source.lines))
            << "name " << name << " pattern " << pattern << " text\n" << text;
        if (found.number < source.lines.size()) {
            ASSERT_EQ(found.text, source.lines[found.number]);
        }
        ++compared;
    }
    EXPECT_GT(compared, 10000) << "most rounds compare";
}

}  // namespace
