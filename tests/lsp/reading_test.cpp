// How the server reads sources and tags files that are not plain LF and
// UTF-8: line ends of every kind and texts in DOS code pages, from files on
// disk and from the client's open documents.  Each case is a source and a
// tags file written by hand, small enough to show the fault.
#include <gtest/gtest.h>

#include "lsp_client.h"
#include "process.h"
#include "sample_project.h"

namespace {

// "line:character" of each location of the definition at a position,
// 0-based as the protocol counts.
std::vector<std::string> definition_starts(LspClient& client, const std::string& path, int line, int character)
{
    json response = client.request("textDocument/definition", at_position(path, line, character));
    std::vector<std::string> out;
    for (const json& location : response["result"]) {
        const json& start = location["range"]["start"];
        out.push_back(std::to_string(start["line"].get<int>()) + ":" + std::to_string(start["character"].get<int>()));
    }
    return out;
}

// A folder with one source file and a tags file written as given, and a
// server started over it.
struct HandProject {
    TempDir temp;
    std::unique_ptr<LspClient> client;
    HandProject(const std::string& source_name, const std::string& source, const std::string& tags,
                json options = nullptr)
    {
        write_file(temp.file(source_name), source);
        write_file(temp.file("tags"), tags);
        client = std::make_unique<LspClient>(temp.path);
        client->initialize(temp.path, json::object(), std::move(options));
    }
    void open(const std::string& name, const std::string& text)
    {
        client->notify("textDocument/didOpen",
                       {{"textDocument", {{"uri", file_uri(temp.file(name))}, {"languageId", "c"}, {"version", 1},
                                          {"text", text}}}});
    }
    std::vector<std::string> definition(const std::string& name, int line, int character)
    {
        return definition_starts(*client, temp.file(name), line, character);
    }
};

struct LineEndCase {
    const char* what;
    std::string source;  // of a.c
    int line;            // the cursor, on a use of the name
    int character;
    std::string expected;  // "line:character" of the definition
};

// g's definition is the third of its lines, after a prototype; the use is
// in the last line, wherever the line ends put it.
TEST(LineEnds, DefinitionsAndPositionsCountEveryKindOfLineEnd)
{
    const std::string tags = "g\ta.c\tint g(void)\r\nmain\ta.c\tint main(void)\r\n";
    const LineEndCase cases[] = {
        {"LF", "int g(void);\nint x;\nint g(void)\n{ }\nint main(void) { return g(); }\n", 4, 24, "2:4"},
        {"CR LF", "int g(void);\r\nint x;\r\nint g(void)\r\n{ }\r\nint main(void) { return g(); }\r\n", 4, 24, "2:4"},
        {"a lone CR", "int g(void);\rint x;\rint g(void)\r{ }\rint main(void) { return g(); }\r", 4, 24, "2:4"},
        {"CR CR LF: two line ends each", "int g(void);\r\r\nint g(void)\r\r\n{ }\r\r\nint main(void) { return g(); }",
         6, 24, "2:4"},
        {"each kind in one text", "int g(void);\rint x;\r\nint g(void)\n\r{ }\rint main(void) { return g(); }", 5, 24,
         "2:4"},
        {"no line end after the last line", "int g(void);\nint x;\rint g(void)", 2, 4, "2:4"},
    };
    for (const LineEndCase& c : cases) {
        for (bool open : {false, true}) {
            HandProject project("a.c", c.source, tags);
            if (open) project.open("a.c", c.source);
            EXPECT_EQ(project.definition("a.c", c.line, c.character), std::vector<std::string>{c.expected})
                << c.what << (open ? ", open" : ", on disk");
        }
    }
}

// Document symbols and hover read the same lines.
TEST(LineEnds, SymbolsAndHoverOfALoneCrFile)
{
    HandProject project("a.c", "int g(void);\rint g(void)\r{ }\rint main(void) { return g(); }\r",
                        "g\ta.c\tint g(void)\r\nmain\ta.c\tint main(void)\r\n");
    std::string uri = file_uri(project.temp.file("a.c"));
    json symbols = project.client->request("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}});
    std::vector<std::string> found;
    for (const json& symbol : symbols["result"])
        found.push_back(symbol["name"].get<std::string>() + " " +
                        std::to_string(symbol["location"]["range"]["start"]["line"].get<int>()));
    EXPECT_EQ(found, (std::vector<std::string>{"g 1", "main 3"}));
    json hover = project.client->request("textDocument/hover", at_position(project.temp.file("a.c"), 3, 24));
    std::string value = hover["result"]["contents"]["value"];
    EXPECT_NE(value.find("int g(void)\n"), std::string::npos) << value;
    EXPECT_NE(value.find("a.c:2"), std::string::npos) << value;
    EXPECT_EQ(hover["result"]["range"]["start"], (json{{"line", 3}, {"character", 24}}));
}

struct CodePageCase {
    const char* encoding;  // the option, or nullptr for the default
    std::string raw;       // a character as the file holds it
    std::string utf8;      // the same as the editor shows it
};

// A source whose definition line holds a character beyond ASCII, in a file
// whose name holds it too, after the name's prototype; over the tags file
// the real tool writes from it.  The client has the document open as it
// decoded it, in UTF-8, and the server must read the file and the tags
// file's pattern and file name in the same code page.
TEST(CodePages, PatternsHoverAndFileNamesInTheClientsCodePage)
{
    const CodePageCase cases[] = {
        {nullptr, "\x84", "\xC3\xA4"},   // the default, CP437: a-umlaut
        {"cp437", "\xB3", "\xE2\x94\x82"},  // a box line
        {"CP850", "\x9B", "\xC3\xB8"},   // o-slash, a cent sign in CP437
        {"cp1252", "\x80", "\xE2\x82\xAC"}, // the euro sign
        {"latin1", "\xE4", "\xC3\xA4"},
        {"cp437", "\xC3\xA4", "\xC3\xA4"},  // a file in UTF-8 is taken as it is
    };
    auto source = [](const std::string& c) {
        return "int label(char c);\nint label(char c = (char)\"" + c + "\"[0])\n{ return 0; }\n"
               "int use(void) { return label(0); }\n";
    };
    for (const CodePageCase& c : cases) {
        std::string what = std::string(c.encoding ? c.encoding : "default") + " " + testing::PrintToString(c.raw);
        TempDir temp;
        std::string name = "f" + c.raw + ".cpp";
        write_file(temp.file(name), source(c.raw));
        ASSERT_TRUE(run_tool_in(temp.path)) << what;
        for (bool open : {false, true}) {
            LspClient client(temp.path);
            client.initialize(temp.path, json::object(),
                              c.encoding ? json{{"encoding", c.encoding}} : json(nullptr));
            std::string uri = file_uri(temp.file(name));
            if (open)
                client.notify("textDocument/didOpen",
                              {{"textDocument", {{"uri", uri}, {"languageId", "cpp"}, {"version", 1},
                                                 {"text", source(c.utf8)}}}});
            std::string where = what + (open ? ", open" : ", on disk");
            json definition = client.request("textDocument/definition", at_position(temp.file(name), 3, 23));
            ASSERT_EQ(definition["result"].size(), 1u) << where << " " << definition.dump();
            EXPECT_EQ(definition["result"][0]["range"]["start"], (json{{"line", 1}, {"character", 4}})) << where;
            EXPECT_EQ(definition["result"][0]["uri"], uri) << where;

            json hover = client.request("textDocument/hover", at_position(temp.file(name), 3, 23));
            std::string value = hover["result"]["contents"]["value"];
            EXPECT_NE(value.find("int label(char c = (char)\"" + c.utf8 + "\"[0])\n"), std::string::npos)
                << where << " " << value;
            EXPECT_NE(value.find(name.substr(0, 1) + c.utf8 + ".cpp:2"), std::string::npos) << where << " " << value;

            json symbols = client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}});
            ASSERT_FALSE(symbols["result"].empty()) << where;
            EXPECT_EQ(symbols["result"][0]["containerName"], "f" + c.utf8 + ".cpp") << where;
        }
    }
}

// A code page the C library does not know leaves the default, and the user
// is told.
TEST(CodePages, AnUnknownEncodingIsReportedAndTheDefaultKept)
{
    HandProject project("a.prg", "* uses Tot\nFUNCTION Tot( c ) // \x84\n", "Tot\ta.prg\tFUNCTION[ \\t]@Tot\r\n",
                        {{"encoding", "no-such-page"}});
    bool told = false;
    for (const json& message : project.client->received())
        if (message.value("method", "") == "window/showMessage" &&
            message["params"]["message"].get<std::string>().find("no-such-page") != std::string::npos)
            told = true;
    EXPECT_TRUE(told);
    json hover = project.client->request("textDocument/hover", at_position(project.temp.file("a.prg"), 0, 8));
    std::string value = hover["result"]["contents"]["value"];
    EXPECT_NE(value.find("FUNCTION Tot( c ) // \xC3\xA4\n"), std::string::npos) << value;
}

// Over the tags file the real tool writes: definitions whose comment the
// tool blanked, after their prototypes, and uses next to ':' of every kind.
TEST(CNames, BlankedCommentsAndNamesNextToColons)
{
    TempDir temp;
    write_file(temp.file("names.cpp"),
               "int lookup(int k);\n"
               "int g(int x);\n"
               "/*static*/ int lookup(int k)\n"
               "{ return k; }\n"
               "int /* twice */ g(int x)\n"
               "{ return x; }\n"
               "int Stack::push(int v)\n"
               "{ return v; }\n"
               "int use(int ok)\n"
               "{\n"
               "    int a = ok ? g(1):g(2);\n"
               "    switch (ok) { case 1:lookup(3); }\n"
               "    return ::lookup(4) + Stack::push(5);\n"
               "}\n");
    ASSERT_TRUE(run_tool_in(temp.path));
    LspClient client(temp.path);
    client.initialize(temp.path);
    struct Case {
        const char* what;
        int line;
        int character;
        std::vector<std::string> expected;  // "line:character" of each definition
    };
    const Case cases[] = {
        {"a call before ':' in ?:", 10, 17, {"4:16"}},
        {"a call after ':' in ?:", 10, 22, {"4:16"}},
        {"a call after a case label's ':'", 11, 25, {"2:15"}},
        {"a call after a leading '::'", 12, 13, {"2:15"}},
        {"a qualified name, cursor on its first part", 12, 25, {"6:4"}},
        {"a qualified name, cursor on its last part", 12, 33, {"6:4"}},
        {"a qualified name, cursor on its '::'", 12, 30, {"6:4"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(definition_starts(client, temp.file("names.cpp"), c.line, c.character), c.expected) << c.what;
    }
}

}  // namespace
