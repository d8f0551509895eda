// Tags files of other tools and tags files in a tree, against the real
// server: where a definition lands for each kind of address of the
// extended format, the kind of symbol each record's kind gives, lookups in
// every stated order, and the tags files from a document's folder up to
// its workspace folder, nearest first.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>

#include "sample_project.h"

namespace {

// Where each location of an answer lands, "file:line" (1-based, the file
// relative to root).
std::vector<std::string> landings_under(const std::string& root, const json& answer)
{
    std::vector<std::string> out;
    if (!answer.contains("result") || !answer["result"].is_array()) return {"no result: " + answer.dump()};
    std::string prefix = file_uri(root) + "/";
    for (const json& location : answer["result"]) {
        std::string uri = location["uri"].get<std::string>();
        std::string file = uri.compare(0, prefix.size(), prefix) == 0 ? uri.substr(prefix.size()) : uri;
        out.push_back(file + ":" + std::to_string(location["range"]["start"]["line"].get<int>() + 1));
    }
    return out;
}

std::string lowered(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct FormatCase {
    const char* what;
    std::string source;  // a.c
    std::string tags;
    std::string name;    // looked up from a document that holds only it
    std::string landing;
    int kind;            // the SymbolKind of the record
};

TEST(TagsFormats, EachAddressLandsOnItsLineWithItsKind)
{
    const std::string sorted_by_bytes = "!_TAG_FILE_FORMAT\t2\t/extended format/\n"
                                        "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n";
    const std::string folded_to_capitals = "!_TAG_FILE_SORTED\t2\t/0=unsorted, 1=sorted, 2=foldcase/\n";
    const FormatCase cases[] = {
        {"a search of the whole line, after a prototype", "int area(int w);\nint area(int w)\n{\n}\n",
         "area\ta.c\t/^int area(int w)$/;\"\tf\ttyperef:typename:int\n", "area", "a.c:2", 12},
        {"a search with \\/ and \\\\ escapes", "/* path is set below */\nchar *path = \"a/b\\\\c\";\n",
         "path\ta.c\t/^char *path = \"a\\/b\\\\\\\\c\";$/;\"\tv\n", "path", "a.c:2", 13},
        {"a search cut short (no $)", "/* long_name, below */\nint long_name(int first, int second)\n",
         "long_name\ta.c\t/^int long_name(int first, /;\"\tf\n", "long_name", "a.c:2", 12},
        {"a search with a TAB in the line", "int tabbed;\nint\ttabbed(void)\n",
         "tabbed\ta.c\t/^int\ttabbed(void)$/;\"\tf\n", "tabbed", "a.c:2", 12},
        {"a backward search: the last line that fits", "int twice(void)\n/* again */\nint twice(void)\n",
         "twice\ta.c\t?^int twice(void)$?;\"\tf\n", "twice", "a.c:3", 12},
        {"a line number", "/* LIMIT */\nint x;\n#define LIMIT 10\n", "LIMIT\ta.c\t3;\"\td\tfile:\n", "LIMIT",
         "a.c:3", 14},
        {"a line number and a search, lines added above since", "/* point */\n\nstruct point {\n",
         "point\ta.c\t2;/^struct point {$/;\"\ts\tfile:\n", "point", "a.c:3", 23},
        {"the kind as kind:WORD", "/* Shape */\nstruct Shape {\n",
         "Shape\ta.c\t/^struct Shape {$/;\"\tkind:struct\tfile:\n", "Shape", "a.c:2", 23},
        {"the kind as a word", "/* Colour */\nenum Colour {\n", "Colour\ta.c\t/^enum Colour {$/;\"\tenum\n", "Colour",
         "a.c:2", 10},
        {"sorted by bytes: capitals first", "int Zeta;\nint alpha;\nint a_b;\n",
         sorted_by_bytes + "Zeta\ta.c\t1;\"\tv\na_b\ta.c\t3;\"\tv\nalpha\ta.c\t2;\"\tv\n", "alpha", "a.c:2", 13},
        {"sorted by bytes, looked up in another letter case", "int Zeta;\nint alpha;\n",
         sorted_by_bytes + "Zeta\ta.c\t1;\"\tv\nalpha\ta.c\t2;\"\tv\n", "ZETA", "a.c:1", 13},
        {"folded to capitals: '_' after the letters", "int aab;\nint Aab2;\nint a_b;\nint A_c;\n",
         folded_to_capitals + "aab\ta.c\t1;\"\tv\nAab2\ta.c\t2;\"\tv\na_b\ta.c\t3;\"\tv\nA_c\ta.c\t4;\"\tv\n", "a_b",
         "a.c:3", 13},
        {"unsorted", "int b;\nint a;\n", "!_TAG_FILE_SORTED\t0\t//\nb\ta.c\t1;\"\tv\na\ta.c\t2;\"\tv\n", "a", "a.c:2",
         13},
        {"said to be sorted but not", "int b;\nint a;\n", sorted_by_bytes + "b\ta.c\t1;\"\tv\na\ta.c\t2;\"\tv\n", "a",
         "a.c:2", 13},
        {"the tool's own format beside", "int f(void);\nint f(void)\n{\n", "f\ta.c\tint f(void)\n", "f", "a.c:2", 12},
    };
    for (const FormatCase& c : cases) {
        TempDir temp;
        write_file(temp.file("a.c"), c.source);
        write_file(temp.file("call.c"), c.name + "\n");
        write_file(temp.file("tags"), c.tags);
        LspClient client(temp.path);
        client.initialize(temp.path);
        json answer = client.request("textDocument/definition", at_position(temp.file("call.c"), 0, 0));
        EXPECT_EQ(landings_under(temp.path, answer), std::vector<std::string>{c.landing}) << c.what;
        json symbols = client.request("workspace/symbol", {{"query", c.name}});
        int kind = 0;
        for (const json& symbol : symbols["result"])
            if (lowered(symbol["name"].get<std::string>()) == lowered(c.name)) kind = symbol["kind"].get<int>();
        EXPECT_EQ(kind, c.kind) << c.what;
    }
}

// A tree: the root's tags file lists the whole tree's files by their paths
// from the root (as one made with -R does), lib's own lists lib's by paths
// from lib, and the document is in lib/sub, which has none.
struct TreeCase {
    std::string document;
    std::string name;
    std::vector<std::string> landings;
};

TEST(TagsTree, EveryTagsFileFromTheDocumentUpToTheWorkspaceFolderNearestFirst)
{
    TempDir temp;
    std::string root = temp.path;
    std::filesystem::create_directories(root + "/lib/sub");
    write_file(root + "/tags", "Helper\tlib/helper.prg\tFUNCTION[ \\t]@Helper\r\n"
                               "Shared\tother.prg\tFUNCTION[ \\t]@Shared\r\n"
                               "Twice\tlib/twice.prg\tFUNCTION[ \\t]@Twice\r\n");
    write_file(root + "/lib/tags", "Near\tsub/near.prg\tFUNCTION[ \\t]@Near\r\n"
                                   "Shared\tshared.prg\tFUNCTION[ \\t]@Shared\r\n"
                                   "Twice\ttwice.prg\tFUNCTION[ \\t]@Twice\r\n");
    write_file(root + "/lib/helper.prg", "FUNCTION Helper\r\n");
    write_file(root + "/other.prg", "FUNCTION Shared\r\n");
    write_file(root + "/lib/shared.prg", "* the nearer one\r\nFUNCTION Shared\r\n");
    write_file(root + "/lib/twice.prg", "FUNCTION Twice\r\n");
    write_file(root + "/lib/sub/near.prg", "FUNCTION Near\r\n");
    write_file(root + "/lib/sub/use.prg", "Helper\r\nNear\r\nShared\r\nTwice\r\n");
    write_file(root + "/top.prg", "Near\r\nShared\r\n");
    const TreeCase cases[] = {
        {"lib/sub/use.prg", "Helper", {"lib/helper.prg:1"}},
        {"lib/sub/use.prg", "Near", {"lib/sub/near.prg:1"}},
        {"lib/sub/use.prg", "Shared", {"lib/shared.prg:2", "other.prg:1"}},
        {"lib/sub/use.prg", "Twice", {"lib/twice.prg:1"}},  // listed in both files: answered once
        {"top.prg", "Near", {}},                            // lib's tags file serves lib and below only
        {"top.prg", "Shared", {"other.prg:1"}},
    };
    LspClient client(root);
    client.initialize(root);
    for (const TreeCase& c : cases) {
        std::istringstream lines(read_file(root + "/" + c.document).value());
        int line = 0;
        for (std::string text; std::getline(lines, text) && text != c.name + "\r";) ++line;
        json answer = client.request("textDocument/definition", at_position(root + "/" + c.document, line, 0));
        EXPECT_EQ(landings_under(root, answer), c.landings) << c.document << " " << c.name;
    }
    // Workspace symbols search the root's file and those of the open
    // documents' folders: none is open yet, so lib's Near is not listed.
    json symbols = client.request("workspace/symbol", {{"query", "Near"}});
    EXPECT_TRUE(symbols["result"].empty()) << symbols.dump();
    client.notify("textDocument/didOpen", {{"textDocument",
                                            {{"uri", file_uri(root + "/lib/sub/use.prg")},
                                             {"languageId", "xbase"},
                                             {"version", 1},
                                             {"text", read_file(root + "/lib/sub/use.prg").value()}}}});
    symbols = client.request("workspace/symbol", {{"query", "Near"}});
    ASSERT_EQ(symbols["result"].size(), 1u) << symbols.dump();
    EXPECT_EQ(symbols["result"][0]["location"]["uri"], file_uri(root + "/lib/sub/near.prg"));
}

}  // namespace
