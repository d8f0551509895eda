// How the server reads sources and tags files that are not plain LF and
// UTF-8: line ends of every kind and texts in DOS code pages, from files on
// disk and from the client's open documents.  Each case is a source and a
// tags file written by hand, small enough to show the fault.
#include <gtest/gtest.h>

#include "lsp_client.h"
#include "process.h"
#include "sample_project.h"

namespace {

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
    // "line:character" of each location of the definition at a position,
    // 0-based as the protocol counts.
    std::vector<std::string> definition(const std::string& name, int line, int character)
    {
        json response = client->request("textDocument/definition", at_position(temp.file(name), line, character));
        std::vector<std::string> out;
        for (const json& location : response["result"]) {
            const json& start = location["range"]["start"];
            out.push_back(std::to_string(start["line"].get<int>()) + ":" + std::to_string(start["character"].get<int>()));
        }
        return out;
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
        json response = client.request("textDocument/definition", at_position(temp.file("names.cpp"), c.line, c.character));
        std::vector<std::string> found;
        for (const json& location : response["result"]) {
            const json& start = location["range"]["start"];
            found.push_back(std::to_string(start["line"].get<int>()) + ":" + std::to_string(start["character"].get<int>()));
        }
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

}  // namespace
