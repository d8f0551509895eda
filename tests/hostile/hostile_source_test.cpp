// Hostile source files: binary bytes, a 10 MB line without a line feed,
// nothing but carriage returns, 100,000 braces each way, and a Ctrl-Z in
// the middle of the text.  Each file is scanned by a run that creates
// "tags", and the sorted records must be exactly those the rules give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hostile_run.h"

namespace {

constexpr size_t ten_megabytes = 10 * 1024 * 1024;
constexpr size_t line_read = 999;

// Bytes from which no definition can arise: no letter (no keyword, PROC,
// RETURN or QUIT), no '(' (no C/C++ name); no Ctrl-Z, so the whole file is
// read.  NUL bytes and 0x80 to 0xFF are among them.
std::string definition_free_bytes(size_t count, unsigned seed, const std::string& also_excluded = "")
{
    std::string excluded = std::string("(\x1a", 2) + also_excluded;
    for (char c = 'A'; c <= 'Z'; ++c) excluded += {c, static_cast<char>(c + 0x20)};
    std::string bytes = random_bytes(count, excluded, seed);
    EXPECT_NE(bytes.find('\0'), std::string::npos);
    EXPECT_NE(bytes.find('\x80'), std::string::npos);
    EXPECT_NE(bytes.find('\xff'), std::string::npos);
    return bytes;
}

std::string binary_without_definitions()
{
    return definition_free_bytes(1024 * 1024, 1);
}

// Without braces, '/' and '*' the junk cannot shift the brace depth or open
// a block comment over the definition lines.
std::string binary_around_definitions()
{
    std::string junk_excluded = "{}/*";
    return definition_free_bytes(300000, 2, junk_excluded) + "\nint beta(void) {\n" +
           definition_free_bytes(300000, 3, junk_excluded) + "\nPROCEDURE Alpha\n" +
           definition_free_bytes(300000, 4, junk_excluded);
}

// One line read of 999 characters after another: the keyword at the start
// of the line and the one at the start of the 10,001st read both count.
std::string ten_megabyte_line_of_keywords()
{
    std::string line = "FUNCTION Big ";
    line.resize(line_read * 10000, 'x');
    line += "PROCEDURE Tail ";
    line.resize(ten_megabytes, 'x');
    return line;
}

const std::string huge_line_head = "int huge(void) { ";

std::string ten_megabyte_line_with_definition()
{
    std::string line = huge_line_head;
    line.resize(ten_megabytes, 'a');
    return line;
}

// The pattern is made from the first read of the line alone.
std::string huge_definition_pattern()
{
    std::string pattern = "int huge(void) ? ";
    pattern.resize(line_read, 'a');
    return pattern;
}

std::string only_carriage_returns()
{
    return std::string(100000, '\r');
}

// The depth goes up by 100,000 and down by as much: it is 0 again when g
// comes, whatever the width of the counter, as long as it wraps.
std::string hundred_thousand_braces_each_way()
{
    return "int f(void)\n" + std::string(100000, '{') + std::string(100000, '}') +
           "\nint g(void)\n{\n}\n";
}

struct SourceCase {
    const char* name;
    const char* file_name;
    std::string (*make)();
    std::vector<std::string> records;  // sorted, without line ends
};

void PrintTo(const SourceCase& c, std::ostream* out)
{
    *out << c.name;
}

const SourceCase source_cases[] = {
    {"binary_without_definitions", "BIN.DAT", binary_without_definitions, {"BIN\tBIN.DAT\t"}},
    {"binary_around_definitions",
     "BIN.DAT",
     binary_around_definitions,
     {"Alpha\tBIN.DAT\tPROCEDURE[ \\t]@Alpha", "beta\tBIN.DAT\tint beta(void)"}},
    {"ten_megabyte_line_of_keywords",
     "BIG.PRG",
     ten_megabyte_line_of_keywords,
     {"Big\tBIG.PRG\tFUNCTION[ \\t]@Big", "Tail\tBIG.PRG\tPROCEDURE[ \\t]@Tail"}},
    {"ten_megabyte_line_with_definition",
     "HUGE.C",
     ten_megabyte_line_with_definition,
     {"huge\tHUGE.C\t" + huge_definition_pattern()}},
    {"only_carriage_returns", "CR.PRG", only_carriage_returns, {"CR\tCR.PRG\t"}},
    {"hundred_thousand_braces_each_way",
     "BRACES.C",
     hundred_thousand_braces_each_way,
     {"f\tBRACES.C\tint f(void)", "g\tBRACES.C\tint g(void)"}},
    {"ctrl_z_at_line_start",
     "CTRLZ.PRG",
     [] { return std::string("PROCEDURE One\nFUNC Two\n\x1aPROCEDURE Three\n"); },
     {"One\tCTRLZ.PRG\tPROCEDURE[ \\t]@One", "Two\tCTRLZ.PRG\tFUNC[ \\t]@Two"}},
    {"ctrl_z_inside_line",
     "CTRLZ.PRG",
     [] { return std::string("PROCEDURE One\nFUNC Two\x1aPROCEDURE Three\nFUNC Four\n"); },
     {"One\tCTRLZ.PRG\tPROCEDURE[ \\t]@One", "Two\tCTRLZ.PRG\tFUNC[ \\t]@Two"}},
    {"ctrl_z_between_name_and_brace",
     "CTRLZ.C",
     [] { return std::string("int f(void)\x1a{\n}\n"); },
     {"CTRLZ\tCTRLZ.C\t"}},
    {"ctrl_z_first_byte",
     "CTRLZ.PRG",
     [] { return std::string("\x1aPROCEDURE Hidden\n"); },
     {"CTRLZ\tCTRLZ.PRG\t"}},
};

class HostileSource : public testing::TestWithParam<SourceCase> {};

TEST_P(HostileSource, GivesExactlyTheRecordsOfTheRules)
{
    const SourceCase& c = GetParam();
    TempDir dir;
    HostileRun run;
    run.files = {{c.file_name, c.make()}};
    run.args = {c.file_name};
    ProcessResult result = run_hostile(dir, run);

    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, creating_run_output({c.file_name}, static_cast<int>(c.records.size())));
    EXPECT_EQ(read_file(dir.file("tags")), stored(c.records));
    EXPECT_FALSE(path_exists(dir.file("tags.$$$")));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSource, testing::ValuesIn(source_cases),
                         [](const testing::TestParamInfo<SourceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
