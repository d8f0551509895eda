// The tags-file reader on the extended format of other tools: the lines
// read into records, the order a file states checked against its records,
// the lookups in each order, and a mapped tags file that another program
// cuts short.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "lsp/tags_set.h"
#include "platform/mapped_file.h"
#include "process.h"
#include "tagsfile/tags_reader.h"
#include "tagsfile/text_parts.h"

namespace {

std::string described(const std::string& line)
{
    static const char* shapes[] = {"keyword", "static", "assembler", "c", "file", "other", "search", "line"};
    TagsRecord r;
    if (!parse_record_line(line, r)) return "no record";
    return std::string(shapes[static_cast<int>(r.shape)]) + "|" + std::string(r.pattern) + "|" +
           (r.starts_line ? "^" : "") + (r.ends_line ? "$" : "") + "|" + std::to_string(r.line) + "|" +
           (r.search_backward ? "back" : "") + "|" + std::to_string(static_cast<int>(r.kind));
}

TEST(ExtendedTagsLines, AddressesAndKindsReadFromEachLine)
{
    const int function = static_cast<int>(TagKind::function);
    const int variable = static_cast<int>(TagKind::variable);
    const int structure = static_cast<int>(TagKind::structure);
    const std::pair<std::string, std::string> cases[] = {
        {"f\ta.c\t/^int f(void)$/;\"\tf\ttyperef:typename:int", "search|int f(void)|^$|0||" + std::to_string(function)},
        {"p\ta.c\t/^char *p = \"a\\/b\\\\\\\\c\";$/;\"\tv", "search|char *p = \"a\\/b\\\\\\\\c\";|^$|0||" + std::to_string(variable)},
        {"g\ta.c\t/^int g(int a, /;\"\tf", "search|int g(int a, |^|0||" + std::to_string(function)},
        {"d\ta.c\t/^x = 1 \\$/;\"\tv", "search|x = 1 \\$|^|0||" + std::to_string(variable)},
        {"d\ta.c\t/^x = 1 \\\\$/;\"\tv", "search|x = 1 \\\\|^$|0||" + std::to_string(variable)},
        {"b\ta.c\t?^int b(void)$?;\"\tf", "search|int b(void)|^$|0|back|" + std::to_string(function)},
        {"M\ta.c\t8;\"\td\tfile:", "line|||8||" + std::to_string(static_cast<int>(TagKind::constant))},
        {"s\ta.c\t7;/^struct s {$/;\"\ts\tfile:", "search|struct s {|^$|7||" + std::to_string(structure)},
        {"s\ta.c\t/^struct s {$/;\"\tkind:struct", "search|struct s {|^$|0||" + std::to_string(structure)},
        {"s\ta.c\t/^struct s {$/;\"\tstruct\tfile:", "search|struct s {|^$|0||" + std::to_string(structure)},
        {"s\ta.c\t/^s$/", "search|s|^$|0||0"},
        {"s\ta.c\t/^s$/;\"\tnosuchkind", "search|s|^$|0||0"},
        // Not addresses: the tool's own shapes, as before.
        {"s\ta.c\t/^unclosed", "c|/^unclosed||0||0"},
        {"s\ta.c\t/^s$/ and more", "c|/^s$/ and more||0||0"},
        {"s\ta.c\t12 monkeys", "c|12 monkeys||0||0"},
        {"s\ta.c\t0;\"", "c|0;\"||0||0"},
        {"s\ta.c\t99999999999;\"", "c|99999999999;\"||0||0"},
        {"Main\tMAIN.PRG\tPROCEDURE[ \\t]@Main", "keyword|PROCEDURE[ \\t]@Main||0||0"},
        {"!_TAG_FILE_SORTED\t1\t/0=unsorted/", "no record"},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(described(line), expected) << line;
}

struct OrderCase {
    const char* what;
    std::string text;
    bool in_order;
    std::string name;
    bool ignore_case;
    std::string found;  // the names found, in file order
};

std::string names_of(const TagsIndex& index, const std::vector<uint32_t>& offsets)
{
    std::string out;
    TagsRecord record;
    for (uint32_t offset : offsets) out += (record_at(index, offset, record) ? std::string(record.name) : "?") + " ";
    return out;
}

std::string records_of(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) text += name + "\ta.c\t1;\"\tf\n";
    return text;
}

// Texts in every order, each with a lookup and what it finds.
std::vector<OrderCase> order_cases()
{
    const std::string bytes = "!_TAG_FILE_SORTED\t1\t//\n";
    const std::string capitals = "!_TAG_FILE_SORTED\t2\t//\n";
    const std::vector<std::string> by_bytes = {"ABC", "AbC", "Abc", "Abd", "B", "aBc", "a_b", "aab", "abc"};
    return {
        {"bytes, one spelling", bytes + records_of(by_bytes), true, "abc", false, "abc "},
        {"bytes, every spelling", bytes + records_of(by_bytes), true, "abc", true, "ABC AbC Abc aBc abc "},
        {"bytes, '_' between the cases", bytes + records_of(by_bytes), true, "A_B", true, "a_b "},
        {"bytes, a name not there", bytes + records_of(by_bytes), true, "abz", true, ""},
        {"folded to capitals", capitals + records_of({"aab", "Aab2", "a_b", "A_c", "b"}), true, "a_C", true, "A_c "},
        {"the tool's order", records_of({"a_b", "aab", "Aab2", "B"}), true, "aab2", true, "Aab2 "},
        {"the tool's order, with a header of other lines", "!_TAG_PROGRAM_NAME\tx\t//\n" + records_of({"a", "B"}), true,
         "b", true, "B "},
        {"unsorted", "!_TAG_FILE_SORTED\t0\t//\n" + records_of({"b", "a", "B"}), false, "b", true, "b B "},
        {"stated by bytes, folded in fact", bytes + records_of({"a", "B", "c"}), false, "B", false, "B "},
        {"stated folded, by bytes in fact", records_of({"B", "a"}), false, "a", false, "a "},
        {"broken lines between records", bytes + "A\ta.c\t1\nno tabs\n\nB\tb.c\t1\n\tx\ty\nC\tc.c\t1\n", true, "b", true,
         "B "},
        {"qualified names by their last part", records_of({"Stack::Push", "push", "Queue::push"}), false, "push",
         false, "push Queue::push "},
    };
}

TEST(TagsOrders, TheStatedOrderIsCheckedAndEveryLetterCaseIsFound)
{
    for (const OrderCase& c : order_cases()) {
        TagsIndex index = read_tags_text(c.text);
        EXPECT_EQ(tables_of(index).in_order, c.in_order) << c.what;
        EXPECT_EQ(names_of(index, find_tags(index, c.name, c.ignore_case)), c.found) << c.what;
    }
}

// A name under the cursor may be of any length; in a file sorted by bytes
// its spellings are followed a letter at a time, as deep as the name.
TEST(TagsOrders, ANameOfAnyLengthInEveryLetterCase)
{
    std::string long_name(200000, 'a');
    std::string capital = long_name;
    capital.back() = 'A';
    TagsIndex index = read_tags_text("!_TAG_FILE_SORTED\t1\t//\n" + records_of({capital, long_name, "b"}));
    EXPECT_EQ(find_tags(index, long_name, true).size(), 2u);
    EXPECT_EQ(find_tags(index, long_name + "a", true).size(), 0u);
    EXPECT_EQ(find_tags(index, std::string(1000000, 'b'), true).size(), 0u);
    EXPECT_EQ(find_tags_with_prefix(index, long_name.substr(0, 100000), 10).size(), 2u);
}

TEST(TagsOrders, PrefixesInEveryOrder)
{
    const std::pair<std::string, std::string> cases[] = {
        {"!_TAG_FILE_SORTED\t1\t//\n" + records_of({"ABC", "Abd", "B", "aBx", "ab", "b"}), "ABC Abd aBx ab "},
        {records_of({"ab", "ABC", "Abd", "aBx", "b"}), "ab ABC Abd aBx "},
        {"!_TAG_FILE_SORTED\t0\t//\n" + records_of({"b", "aBx", "ab", "Abd", "ABC"}), "ab ABC Abd aBx "},
    };
    for (const auto& [text, expected] : cases) {
        TagsIndex index = read_tags_text(text);
        EXPECT_EQ(names_of(index, find_tags_with_prefix(index, "ab", 10)), expected) << text;
        EXPECT_EQ(names_of(index, find_tags_with_prefix(index, "ab", 2)), expected.substr(0, expected.find(' ', expected.find(' ') + 1) + 1))
            << text;
    }
}

// A large text is walked in parts of whole lines; a part may be empty, and
// the last ends at the end of the text.
TEST(TextParts, EachPartBeginsAtALineStart)
{
    struct Case {
        const char* what;
        std::string text;
        size_t from;
        size_t parts;
        std::vector<size_t> bounds;
    };
    const Case cases[] = {
        {"one part", "a\nbb\nc\n", 0, 1, {0, 7}},
        {"a cut inside a line moves on to the next", "a\nbb\nc\n", 0, 2, {0, 5, 7}},
        {"a cut at a line start stays", "ab\ncd\n", 0, 2, {0, 3, 6}},
        {"after a header", "!_TAG_X\t1\na\nb\n", 10, 2, {10, 12, 14}},
        {"a line longer than a part", std::string(100, 'x') + "\ny\n", 0, 4, {0, 101, 101, 101, 103}},
        {"more parts than lines", "a\n", 0, 3, {0, 0, 0, 2}},
        {"no line end at the end", "ab\ncdef", 0, 2, {0, 3, 7}},
        {"an empty text", "", 0, 2, {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(line_part_bounds(c.text, c.from, c.parts), c.bounds) << c.what;
}

// The tables come out the same in any number of parts: a record out of its
// order is seen wherever it lies, also where one part ends and the next
// begins, and the qualified names of every part are listed.
TEST(TextParts, TheTablesAreTheSameInAnyNumberOfParts)
{
    std::vector<std::pair<std::string, std::string>> texts;  // what, text
    for (const OrderCase& c : order_cases()) texts.emplace_back(c.what, c.text);
    std::vector<std::string> sorted;
    for (int i = 0; i < 24; ++i) sorted.push_back((i % 5 == 2 ? "Q::n" : "n") + std::to_string(100 + i));
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return compare_folded(a, b) < 0; });
    texts.emplace_back("in order", records_of(sorted));
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        std::vector<std::string> swapped = sorted;
        std::swap(swapped[i], swapped[i + 1]);
        texts.emplace_back("two swapped at " + std::to_string(i), records_of(swapped));
    }
    for (const auto& [what, text] : texts) {
        TagsIndex index = read_tags_text(text);
        std::shared_ptr<const TagsTables> whole = make_tables(index, 1);
        for (size_t parts = 2; parts <= 9; ++parts) {
            std::shared_ptr<const TagsTables> cut = make_tables(index, parts);
            EXPECT_EQ(cut->in_order, whole->in_order) << what << " in " << parts;
            EXPECT_EQ(cut->by_name, whole->by_name) << what << " in " << parts;
            EXPECT_EQ(cut->by_last_part, whole->by_last_part) << what << " in " << parts;
        }
        if (what.rfind("two swapped", 0) == 0) {
            EXPECT_FALSE(whole->in_order) << what;
        }
    }
    TagsIndex index = read_tags_text(records_of(sorted));
    EXPECT_TRUE(make_tables(index, 5)->in_order);
    EXPECT_EQ(make_tables(index, 5)->by_last_part.size(), 5u);
}

// A Ctrl-Z ends the text wherever it lies, also in a text large enough to
// be searched for it in parts at once: the first one found tells, in
// whichever part it is.
TEST(TextParts, TheFirstCtrlZEndsTheText)
{
    const std::string line = "A\ta.c\t1\n";
    std::string large;
    while (large.size() < 3 * smallest_text_part) large += line;
    const size_t size = large.size();
    struct Case {
        const char* what;
        std::vector<size_t> ctrl_z_at;
        size_t text_size;
    };
    const Case cases[] = {
        {"none", {}, size},
        {"near the end only", {size - 3}, size - 3},
        {"in the middle and near the end", {size / 2 + 1, size - 3}, size / 2 + 1},
        {"near the start and later", {5, size / 2, size - 1}, 5},
        {"at a part's first byte", {size / 3 + 1, size - 1}, size / 3 + 1},
    };
    for (const Case& c : cases) {
        std::string text = large;
        for (size_t at : c.ctrl_z_at) text[at] = '\x1a';
        EXPECT_EQ(read_tags_text(text).text.size(), c.text_size) << c.what;
    }
}

// Another program cuts the tags file short while it is mapped (a rewrite
// in place): reading the lost pages gives zeros instead of a bus error,
// the mapping says so, and the server reads the file again.
TEST(MappedTagsFile, CutShortWhileMapped)
{
    TempDir temp;
    std::string path = temp.file("tags");
    std::string text;
    while (text.size() < 64 * 1024) text += "Brew\tcafe.prg\tFUNCTION[ \\t]@Brew\n";
    write_file(path, text);
    std::unique_ptr<MappedFile> mapped = MappedFile::open(path, SIZE_MAX);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->bytes(), text);
    EXPECT_FALSE(mapped->cut_short());
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    size_t nonzero = 0;
    for (char c : mapped->bytes()) nonzero += c != 0;
    EXPECT_TRUE(mapped->cut_short());
    EXPECT_EQ(nonzero, 0u);

    TagsSet tags;
    write_file(path, text);
    TagsFile& first = tags.current(path);
    EXPECT_FALSE(find_tags(first.index, "Brew", false).empty());
    uint64_t generation = first.generation;
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    for (RecordWalk walk(first.index);;) {
        std::string_view name;
        if (walk.next_name(name) == no_record) break;
    }
    write_file(path, "Other\tcafe.prg\tFUNCTION[ \\t]@Other\n");
    TagsFile& again = tags.current(path);
    EXPECT_NE(again.generation, generation);
    EXPECT_TRUE(find_tags(again.index, "Brew", false).empty());
    EXPECT_EQ(find_tags(again.index, "Other", false).size(), 1u);

    EXPECT_FALSE(MappedFile::open(temp.file("missing"), SIZE_MAX));
    EXPECT_FALSE(MappedFile::open(temp.path, SIZE_MAX));  // a directory
    EXPECT_FALSE(MappedFile::open(path, 4));              // larger than the limit
    write_file(path, "");
    std::unique_ptr<MappedFile> empty = MappedFile::open(path, SIZE_MAX);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes().empty());
}

}  // namespace
