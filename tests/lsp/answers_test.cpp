// Definitions, symbols, completion and hover over the sample project, from
// the tags file the real tool wrote, asked of the real server.
#include <gtest/gtest.h>

#include "sample_project.h"

namespace {

// Each test gets a fresh project and its own server. The project is declared before the client
// because the client starts in project.root; the client is then also destroyed first, while the
// project still exists. A failed ASSERT in SetUp keeps the test body from running.
class Answers : public ::testing::Test {
protected:
    SampleProject project;
    LspClient client{project.root};
    void SetUp() override { ASSERT_TRUE(client.initialize(project.root).contains("result")); }
};

struct DefinitionCase {
    const char* what;
    const char* file;
    const char* text;  // the cursor is on the first character of this text
    std::vector<std::string> expected;
    int offset = 0;  // characters after the start of text
};

// Each expected list is compared whole, order included, so a prototype or DECLARE line added to
// the answer fails just as a missing definition does.
TEST_F(Answers, DefinitionLandsOnTheDefiningLine)
{
    const DefinitionCase cases[] = {
        {"an xBase call in another letter case", "stock.prg", "additem", {"stock.prg:9"}},
        {"a static procedure", "stock.prg", "ShowList()", {"stock.prg:12"}},
        {"a definition in exact case", "stock.prg", "OpenFiles", {"stock.prg:16"}},
        {"an assembler PROC", "crc.asm", "crc_step\n", {"crc.asm:2"}},
        {"a C pattern with '?', not its prototype", "dbfcsv.c", "skip_blanks(argv", {"dbfcsv.c:5"}},
        {"a BASIC SUB, not its DECLARE line", "labels.bas", "PrintRow(", {"labels.bas:8"}},
        {"the last part of a qualified name", "movestk.cpp", "push(move)", {"movestk.cpp:3"}},
        {"a file record: the first line", "movestk.cpp", "movestk.hpp", {"movestk.hpp:1"}},
        {"a name with no record", "stock.prg", "Later", {}},
        {"no name under the cursor", "stock.prg", "( 1 )", {}, 1},
    };
    for (const DefinitionCase& c : cases) {
        std::string text = c.text;
        if (text.back() == '\n') text.pop_back();
        json response = client.request("textDocument/definition", project.position_of(c.file, text, c.offset));
        EXPECT_EQ(landings(project, response), c.expected) << c.what;
    }
}

TEST_F(Answers, CursorAtTheEndOrInsideANameFindsIt)
{
    // The name additem has seven letters: 0 is its start, 3 is inside it, and 7 is just past the
    // last letter, where an editor's cursor stands after the name is typed.
    for (int offset : {0, 3, 7}) {
        json response = client.request("textDocument/definition", project.position_of("stock.prg", "additem", offset));
        EXPECT_EQ(landings(project, response), std::vector<std::string>{"stock.prg:9"}) << offset;
    }
}

TEST_F(Answers, DeclarationAnswersLikeDefinition)
{
    json response = client.request("textDocument/declaration", project.position_of("labels.bas", "PrintRow("));
    EXPECT_EQ(landings(project, response), std::vector<std::string>{"labels.bas:8"});
}

TEST_F(Answers, RangeCoversTheNameOnItsLine)
{
    json response = client.request("textDocument/definition", project.position_of("stock.prg", "ShowList()"));
    ASSERT_EQ(response["result"].size(), 1u);
    json range = response["result"][0]["range"];
    EXPECT_EQ(range["start"], (json{{"line", 11}, {"character", 17}}));
    EXPECT_EQ(range["end"], (json{{"line", 11}, {"character", 25}}));
}

TEST_F(Answers, WorkspaceSymbolMatchesSubstringsInAnyCase)
{
    json response = client.request("workspace/symbol", {{"query", "ST"}});
    std::vector<std::string> found;
    for (const json& symbol : response["result"])
        found.push_back(symbol["name"].get<std::string>() + " " + std::to_string(symbol["kind"].get<int>()) + " " +
                        symbol["containerName"].get<std::string>() + " " + project.landing(symbol["location"]));
    // The query is found inside Stack, movestk, List and step. In the protocol's numbering kind 6
    // is a method, 1 a file and 12 a function.
    std::vector<std::string> expected = {"MoveStack::push 6 movestk.cpp movestk.cpp:3",
                                         "movestk 1 movestk.hpp movestk.hpp:1",
                                         "ShowList 12 stock.prg stock.prg:12",
                                         "crc_step 12 crc.asm crc.asm:2"};
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST_F(Answers, EmptyWorkspaceSymbolQueryListsEveryRecord)
{
    json response = client.request("workspace/symbol", {{"query", ""}});
    // The count follows the sample project: adding a definition to its sources changes it.
    EXPECT_EQ(response["result"].size(), 13u) << response.dump();
}

TEST_F(Answers, DocumentSymbolsComeInLineOrder)
{
    json response =
        client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", file_uri(project.file("stock.prg"))}}}});
    std::vector<std::string> found;
    for (const json& symbol : response["result"])
        found.push_back(symbol["name"].get<std::string>() + "@" + project.landing(symbol["location"]));
    EXPECT_EQ(found, (std::vector<std::string>{"Main@stock.prg:2", "AddItem@stock.prg:9",
                                               "ShowList@stock.prg:12", "OpenFiles@stock.prg:16"}));
}

TEST_F(Answers, CompletionOffersNamesBeginningWithTheWord)
{
    // The cursor stands after "add", and AddItem is still offered, so the beginning is matched
    // without regard to letter case.
    json position = project.position_of("stock.prg", "additem", 3);
    json response = client.request("textDocument/completion", position);
    std::vector<std::string> found;
    for (const json& item : response["result"]["items"])
        found.push_back(item["label"].get<std::string>() + " " + item["detail"].get<std::string>());
    EXPECT_EQ(found, std::vector<std::string>{"AddItem stock.prg"});
}

TEST_F(Answers, HoverShowsTheDefiningLineAndItsFile)
{
    json response = client.request("textDocument/hover", project.position_of("dbfcsv.c", "skip_blanks(argv"));
    std::string value = response["result"]["contents"]["value"];
    EXPECT_NE(value.find("static char *skip_blanks(char *text)\n"), std::string::npos) << value;
    EXPECT_NE(value.find("dbfcsv.c:5"), std::string::npos) << value;
    // A name with no record gives a null result, not a hover with empty text.
    json none = client.request("textDocument/hover", project.position_of("stock.prg", "Later"));
    EXPECT_TRUE(none["result"].is_null()) << none.dump();
}

TEST_F(Answers, OpenDocumentTextGivesTheWord)
{
    std::string uri = file_uri(project.file("notes.txt"));
    client.notify("textDocument/didOpen",
                  {{"textDocument", {{"uri", uri}, {"languageId", "text"}, {"version", 1}, {"text", "see ShowList\n"}}}});
    // Character 5 is the second letter of the word in both texts, the h of ShowList and the r of
    // crc_step, so one position serves all three requests.
    json position = {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 0}, {"character", 5}}}};
    EXPECT_EQ(landings(project, client.request("textDocument/definition", position)),
              std::vector<std::string>{"stock.prg:12"});
    client.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                             {"contentChanges", json::array({{{"text", "see crc_step\n"}}})}});
    EXPECT_EQ(landings(project, client.request("textDocument/definition", position)),
              std::vector<std::string>{"crc.asm:2"});
    // Once the document is closed, the text sent earlier must no longer count, so the same
    // position finds nothing.
    client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(landings(project, client.request("textDocument/definition", position)), std::vector<std::string>{});
}

// Several definitions of one name: all of them, those of the current file
// first; exact letter case before any other; a source edited after the run
// falls back to the line that holds the name.
TEST(AnswersOverOwnProject, OrderCaseAndFallback)
{
    TempDir temp;
    write_file(temp.file("a.prg"), "FUNCTION Check( x )\nreturn x\n");
    write_file(temp.file("b.prg"), "* b\nstatic function Check( y )\nreturn y\nFUNCTION CHECK\nreturn 0\n");
    write_file(temp.file("c.prg"), "? Check( 1 ) + check( 2 )\n");
    ASSERT_TRUE(run_tool_in(temp.path));
    LspClient client(temp.path);
    client.initialize(temp.path);
    // Asks at a character of the file's first line and returns "file:line" entries in the server's
    // order. The root's URI and the slash after it are cut off, and 1 is added to the zero-based
    // line.
    auto where = [&](const std::string& file, int character) {
        json response = client.request("textDocument/definition", at_position(temp.file(file), 0, character));
        std::vector<std::string> out;
        for (const json& location : response["result"])
            out.push_back(location["uri"].get<std::string>().substr(file_uri(temp.path).size() + 1) + ":" +
                          std::to_string(location["range"]["start"]["line"].get<int>() + 1));
        return out;
    };
    // Character 2 is on Check, spelled exactly like two of the records, so CHECK is left out.
    // Character 16 is in check, which no record spells that way, so all three come back.
    EXPECT_EQ(where("c.prg", 2), (std::vector<std::string>{"a.prg:1", "b.prg:2"}));
    EXPECT_EQ(where("c.prg", 16), (std::vector<std::string>{"a.prg:1", "b.prg:2", "b.prg:4"}));
    write_file(temp.file("b.prg"), "FUNCTION Check( z )\n* b\nstatic function Check( y )\nreturn y\nFUNCTION CHECK\n");
    EXPECT_EQ(where("b.prg", 10), (std::vector<std::string>{"b.prg:3", "a.prg:1"}));
    write_file(temp.file("a.prg"), "* moved\n\nx := 1\nFUNCTION_ Check\n// Check here\n");
    EXPECT_EQ(where("c.prg", 2), (std::vector<std::string>{"a.prg:4", "b.prg:3"}));
    write_file(temp.file("a.prg"), "* nothing here\n");
    EXPECT_EQ(where("c.prg", 2), (std::vector<std::string>{"a.prg:1", "b.prg:3"}));
}

}  // namespace
