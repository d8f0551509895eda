// The server's pieces behind workspace symbols and the places of records,
// in-process: the ranked search over folded names, the line numbers of
// records far into a file, and the reading of source files with their
// stamps.
#include <gtest/gtest.h>

#include <atomic>
#include <tuple>

#include "lsp/pattern_search.h"
#include "lsp/source_text.h"
#include "lsp/symbol_search.h"
#include "process.h"
#include "tagsfile/tags_reader.h"

namespace {

TagsIndex index_of(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) text += name + "\tx.prg\tFUNCTION[ \\t]@" + name + "\n";
    return read_tags_text(text);
}

// "record:rank" of each match, in the order given.
std::vector<std::string> matches(const std::vector<std::string>& names, const std::string& query)
{
    static const char* ranks[] = {"whole", "prefix", "word", "inside"};
    TagsIndex index = index_of(names);
    FoldedNames folded = fold_names(index);
    std::vector<std::string> out;
    for (const SymbolMatch& match : match_symbols(folded, query)) {
        TagsRecord record;
        EXPECT_TRUE(record_at(index, folded.offset[match.record], record));
        EXPECT_EQ(match.length, query.empty() ? 0u : record.name.size());
        out.push_back(std::to_string(match.record) + ":" + ranks[static_cast<int>(match.rank)]);
    }
    return out;
}

TEST(SymbolSearch, RanksEachNameThatHoldsTheQuery)
{
    const std::vector<std::string> names = {"Row",  "RowCount", "PrintRow", "print_row_x", "Arrow",
                                            "Grow::row", "Column", "ROWS", "arrow_Row"};
    struct Case {
        const char* query;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"row", {"0:whole", "1:prefix", "2:word", "3:word", "4:inside", "5:word", "7:prefix", "8:word"}},
        {"ROW", {"0:whole", "1:prefix", "2:word", "3:word", "4:inside", "5:word", "7:prefix", "8:word"}},
        {"grow::row", {"5:whole"}},
        {"w::r", {"5:inside"}},
        {"count", {"1:word"}},
        {"rowcount", {"1:whole"}},
        {"olumn", {"6:inside"}},
        {"rowsx", {}},
        {"", {"0:whole", "1:whole", "2:whole", "3:whole", "4:whole", "5:whole", "6:whole", "7:whole", "8:whole"}},
    };
    for (const Case& c : cases) EXPECT_EQ(matches(names, c.query), c.expected) << c.query;
}

// The folded names lie end to end: no query may match across the end of
// one and the start of the next.
TEST(SymbolSearch, NoMatchAcrossTwoNames)
{
    const std::vector<std::string> names = {"xa", "bx", "a", "b"};
    EXPECT_EQ(matches(names, "ab"), std::vector<std::string>{});
    EXPECT_EQ(matches(names, "a\nb"), std::vector<std::string>{});
    EXPECT_EQ(matches(names, "xab"), std::vector<std::string>{});
    EXPECT_EQ(matches(names, "a b"), std::vector<std::string>{});
    EXPECT_EQ(matches({}, "a"), std::vector<std::string>{});
    EXPECT_EQ(matches({}, ""), std::vector<std::string>{});
    EXPECT_EQ(matches(names, "x"), (std::vector<std::string>{"0:prefix", "1:inside"}));
}

// The names are folded in parts at once: the same names for any number of
// parts, over header lines, lines that hold no record and a last line
// without its line end; folding told to stop before it starts gives no
// names, and a search over them finds nothing.
TEST(SymbolSearch, TheFoldedNamesAreTheSameInAnyNumberOfParts)
{
    std::string many;
    for (int i = 0; i < 40; ++i) many += "Name" + std::to_string(i) + "\tx.prg\t1\n" + (i % 7 == 3 ? "no record\n\n" : "");
    const std::string texts[] = {
        "",
        "!_TAG_FILE_SORTED\t1\t//\nA\ta.c\t1\n",
        many,
        many + "Last\tx.prg\t1",
        "!_TAG_PROGRAM_NAME\tx\t//\n" + many + std::string(300, 'x') + "\tx.prg\t1\n",
    };
    for (const std::string& text : texts) {
        TagsIndex index = read_tags_text(text);
        FoldedNames whole = fold_names(index);
        for (size_t parts = 2; parts <= 9; ++parts) {
            FoldedNames cut = fold_names(index, parts);
            EXPECT_EQ(cut.text, whole.text) << text << " in " << parts;
            EXPECT_EQ(cut.start, whole.start) << text << " in " << parts;
            EXPECT_EQ(cut.offset, whole.offset) << text << " in " << parts;
        }
    }
    TagsIndex index = read_tags_text(many);
    EXPECT_EQ(fold_names(index, 3).offset.size(), 40u);
    std::atomic<bool> stop{true};
    FoldedNames none = fold_names(index, 3, &stop);
    EXPECT_EQ(none.start, std::vector<uint32_t>{0});
    EXPECT_TRUE(none.offset.empty());
    EXPECT_TRUE(match_symbols(none, "name").empty());
    EXPECT_TRUE(match_symbols(none, "").empty());
}

// The names of a reading are folded into the storage of the last one's:
// the same names as into none, in the same memory when it is large enough
// and not more than twice too large, and else in memory of their size.
TEST(SymbolSearch, TheNamesOfTheNextReadingTakeTheStorageOfTheLast)
{
    auto names_text = [](int count, const std::string& stem) {
        std::string text;
        for (int i = 0; i < count; ++i) text += stem + std::to_string(i) + "\tx.prg\t1\n";
        return read_tags_text(text);
    };
    struct Case {
        const char* what;
        int last_count;
        int next_count;
        bool same_memory;
    };
    const Case cases[] = {
        {"as many", 1000, 1000, true},
        {"fewer, more than half", 1000, 700, true},
        {"far fewer", 1000, 100, false},
        {"more", 100, 1000, false},
    };
    for (const Case& c : cases) {
        TagsIndex last = names_text(c.last_count, "LastName");
        TagsIndex next = names_text(c.next_count, "NextName");
        FoldedNames room = fold_names(last, 2);
        const char* room_text = room.text.data();
        const uint32_t* room_start = room.start.data();
        FoldedNames folded = fold_names(next, 2, nullptr, std::move(room));
        FoldedNames plain = fold_names(next);
        EXPECT_EQ(folded.text, plain.text) << c.what;
        EXPECT_EQ(folded.start, plain.start) << c.what;
        EXPECT_EQ(folded.offset, plain.offset) << c.what;
        EXPECT_EQ(folded.cased.data(), next.text.data()) << c.what;
        if (c.same_memory) {
            EXPECT_EQ(folded.text.data(), room_text) << c.what;
            EXPECT_EQ(folded.start.data(), room_start) << c.what;
        } else {
            // Where the memory was let go, none is kept beyond twice the need.
            EXPECT_LE(folded.text.capacity(), 2 * folded.text.size()) << c.what;
            EXPECT_LE(folded.start.capacity(), 2 * folded.start.size()) << c.what;
        }
        EXPECT_EQ(match_symbols(folded, "lastname").size(), 0u) << c.what;
    }
}

TEST(SourceFiles, FindBytesFromAnOffset)
{
    const std::string_view text = "abcabc";
    const std::tuple<std::string_view, size_t, size_t> cases[] = {
        {"bc", 0, 1}, {"bc", 1, 1}, {"bc", 2, 4}, {"bc", 5, std::string_view::npos}, {"bc", 7, std::string_view::npos},
        {"abcabcx", 0, std::string_view::npos}, {"c", 5, 5}, {"x", 0, std::string_view::npos},
        // An empty part, an empty view's null pointer among them, is found
        // where the search starts.
        {std::string_view{}, 0, 0}, {"", 6, 6}, {std::string_view{}, 7, std::string_view::npos},
    };
    for (const auto& [part, from, expected] : cases) EXPECT_EQ(find_bytes(text, part, from), expected) << part << from;
    EXPECT_EQ(find_bytes(std::string_view("a\0b\0c", 5), std::string_view("\0c", 2)), 3u);
    EXPECT_EQ(find_bytes(std::string_view{}, std::string_view{}), 0u);
}

// The line number of a record whose line starts far into the file, on both
// sides of the 255-byte blocks the line ends are counted in, and with a
// block made only of line ends, of every kind: a CR CR LF is two line
// ends, and a CR LF split by a block's edge is still one.
TEST(RecordLines, NumberedRightFarIntoTheFile)
{
    TagsRecord record{"Main", "x.prg", "PROCEDURE[ \\t]@Main", TagShape::keyword};
    const std::pair<std::string, size_t> repeats[] = {
        {"\n", 1}, {"\r\n", 1}, {"\r", 1}, {"\r\r\n", 2}, {"* a comment line\n", 1}, {"x\r", 1},
    };
    for (size_t repeated : {0u, 1u, 254u, 255u, 256u, 509u, 510u, 511u, 766u, 5000u}) {
        for (const auto& [end, line_ends] : repeats) {
            std::string text;
            for (size_t i = 0; i < repeated; ++i) text += end;
            text += "PROCEDURE Main\nRETURN\n";
            FoundLine found = find_record_line_in_text(record, text);
            EXPECT_EQ(found.number, repeated * line_ends) << repeated << " times " << testing::PrintToString(end);
            EXPECT_EQ(found.text, "PROCEDURE Main");
        }
    }
}

TEST(SourceFiles, ReadWholeWithTheStampOfTheFileOpened)
{
    TempDir temp;
    std::string big(70000, 'x');
    big[69999] = '\n';
    write_file(temp.file("big.prg"), big);
    FileStamp stamp;
    EXPECT_EQ(read_small_file(temp.file("big.prg"), largest_source_file, &stamp), big);
    EXPECT_TRUE(stamp.exists);
    EXPECT_EQ(stamp, stamp_of(temp.file("big.prg")));
    EXPECT_EQ(stamp.size, 70000);

    write_file(temp.file("empty.prg"), "");
    EXPECT_EQ(read_small_file(temp.file("empty.prg"), largest_source_file, &stamp), "");
    EXPECT_TRUE(stamp.exists);

    EXPECT_EQ(read_small_file(temp.file("big.prg"), 69999, &stamp), std::nullopt);  // larger than the limit
    EXPECT_TRUE(stamp.exists);
    EXPECT_EQ(read_small_file(temp.file("missing.prg"), largest_source_file, &stamp), std::nullopt);
    EXPECT_FALSE(stamp.exists);
    EXPECT_EQ(read_small_file(temp.path, largest_source_file, &stamp), std::nullopt);  // a directory
    EXPECT_TRUE(stamp.exists);
}

// A file whose size is told as 0 but that has text (as the kernel's own
// files have) is read on to its end, up to the limit.
TEST(SourceFiles, AFileLongerThanItsSizeIsReadOnToItsEnd)
{
    std::optional<std::string> status = read_small_file("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("\nVmHWM:"), std::string::npos) << *status;
    EXPECT_EQ(status->back(), '\n');
    std::optional<std::string> cut = read_small_file("/proc/self/status", 10);
    ASSERT_TRUE(cut);
    EXPECT_EQ(*cut, status->substr(0, 10));
}

}  // namespace
