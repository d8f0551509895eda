// References, highlights, signature help and workspace folders that
// change, asked of the real server over small projects whose tags files
// the real tool writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <cstring>
#include <map>

#include "sample_project.h"

namespace {

// A project of a few files, written to a fresh folder, with its tags file.
struct SmallProject {
    TempDir temp;
    std::string root;
    // Writes every file before the tool runs, so that the tags file covers them all. A failed run
    // is noted with EXPECT_TRUE and the test goes on, since gtest's fatal assertions cannot be
    // used in a constructor. The folder argument lets one test hold projects with different folder
    // names.
    explicit SmallProject(const std::map<std::string, std::string>& files, const std::string& folder = "project")
    {
        root = temp.path + "/" + folder;
        std::filesystem::create_directories(root);
        for (const auto& [name, text] : files) write_file(root + "/" + name, text);
        EXPECT_TRUE(run_tool_in(root));
    }
    std::string file(const std::string& name) const { return root + "/" + name; }
};

// "file:line:column" (line 1-based, column in UTF-16 units from 0) of each
// location or highlight, sorted; the file relative to root.
std::vector<std::string> places(const std::string& root, const json& response)
{
    std::vector<std::string> out;
    // An answer that is no list becomes one entry holding the whole answer, so the comparison in
    // the test fails and prints what the server sent.
    if (!response.contains("result") || !response["result"].is_array()) return {"no result: " + response.dump()};
    for (const json& item : response["result"]) {
        std::string name;
        // A highlight carries no uri, so its name stays empty and its place reads "3:3", where a
        // location reads "main.prg:3:3".
        if (item.contains("uri")) {
            std::string uri = item["uri"].get<std::string>();
            std::string prefix = file_uri(root) + "/";
            // A uri outside root is kept whole, which makes a place in a wrong folder visible in
            // the failure.
            name = (uri.compare(0, prefix.size(), prefix) == 0 ? uri.substr(prefix.size()) : uri) + ":";
        }
        const json& start = item["range"]["start"];
        out.push_back(name + std::to_string(start["line"].get<int>() + 1) + ":" +
                      std::to_string(start["character"].get<int>()));
    }
    // The order is that of strings, not of numbers: "main.prg:4:18" comes before "main.prg:4:3".
    // Expected lists have to be written in the same order.
    std::sort(out.begin(), out.end());
    return out;
}

// The position offset characters after the first occurrence of text in
// the file.
json project_position(const std::string& path, const std::string& text, int offset)
{
    std::string bytes = read_file(path).value_or("");
    size_t at = bytes.find(text);
    // Text that is not found gives a line far past the end of these small files instead of
    // stopping the test here.
    if (at == std::string::npos) return at_position(path, 9999, 0);
    int line = static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<long>(at), '\n'));
    // Looks back from the match for the line feed before it, so text must not itself begin with
    // one. For "AddItem( 1," in the main.prg of calls_project the line feed is at 14 and the match
    // at 18, which gives column 18 - 15 = 3, and 14 with an offset of 11. The column counts bytes,
    // which equal UTF-16 units only while the line is ASCII.
    size_t line_start = bytes.rfind('\n', at);
    int column = static_cast<int>(at - (line_start == std::string::npos ? 0 : line_start + 1));
    return at_position(path, line, column + offset);
}

// Line and character both count from 0, as the protocol has them, while places() prints lines from
// 1.
json references_at(const std::string& path, int line, int character, bool include_declaration)
{
    json params = at_position(path, line, character);
    params["context"] = {{"includeDeclaration", include_declaration}};
    return params;
}

// The tests below point into these texts by line and column, so an edit here shifts their numbers.
// Each file mixes real uses with decoys: the name in a comment, in a string, or, in C, in another
// letter case.
const std::map<std::string, std::string> xbase_and_c = {
    {"main.prg",
     "* additem is called here\n"
     "PROCEDURE Main\n"
     "   additem( 1, \"a\" )\n"
     "   ? \"ADDITEM\", 'AddItem' && AddItem in a comment\n"
     "   ADDITEM( 2, \"b\" )\n"
     "RETURN\n"},
    {"items.prg", "FUNCTION AddItem( nQty, cCode )\nreturn nQty + 1\n"},
    {"count.c",
     "int Count(int n)\n"
     "{\n"
     "    return n; /* Count */\n"
     "}\n"},
    {"use.c",
     "int Count(int n);\n"
     "int use(void)\n"
     "{\n"
     "    // Count, count and \"Count\" are no calls\n"
     "    return Count(1) + count(2) + COUNT;\n"
     "}\n"},
};

TEST(References, AcrossFilesByTheLetterCaseOfEachLanguage)
{
    SmallProject project(xbase_and_c);
    LspClient client(project.root);
    client.initialize(project.root);
    struct Case {
        const char* what;
        const char* file;
        int line;
        int character;
        bool declaration;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"xBase in any letter case, comments and strings skipped", "main.prg", 2, 4, true,
         {"items.prg:1:9", "main.prg:3:3", "main.prg:5:3"}},
        {"the same without the definition", "main.prg", 2, 4, false, {"main.prg:3:3", "main.prg:5:3"}},
        {"from the definition itself", "items.prg", 0, 12, true, {"items.prg:1:9", "main.prg:3:3", "main.prg:5:3"}},
        {"C in its own letter case only", "use.c", 4, 12, true, {"count.c:1:4", "use.c:1:4", "use.c:5:11"}},
        {"C without the definition keeps the prototype", "use.c", 4, 12, false, {"use.c:1:4", "use.c:5:11"}},
        {"a parameter: every whole word", "items.prg", 0, 19, true, {"items.prg:1:18", "items.prg:2:7"}},
    };
    for (const Case& c : cases) {
        json answer = client.request("textDocument/references",
                                     references_at(project.file(c.file), c.line, c.character, c.declaration));
        EXPECT_EQ(places(project.root, answer), c.expected) << c.what;
    }
    // No name under the cursor, and a document that is no file.
    EXPECT_EQ(client.request("textDocument/references", references_at(project.file("main.prg"), 2, 11, true))["result"],
              json::array());
    // A uri of another scheme than file is answered with an empty list, not with an error.
    json untitled = {{"textDocument", {{"uri", "untitled:1"}}}, {"position", {{"line", 0}, {"character", 0}}},
                     {"context", {{"includeDeclaration", true}}}};
    EXPECT_EQ(client.request("textDocument/references", untitled)["result"], json::array());
}

// The text sent with didOpen has to win over the file on disk until didClose. The request starts
// from items.prg, which is never opened, so one search covers both files on disk and open
// documents.
TEST(References, OpenDocumentsAreSearchedInTheirCurrentText)
{
    SmallProject project(xbase_and_c);
    LspClient client(project.root);
    client.initialize(project.root);
    // main.prg as the editor holds it: the calls moved, one more added;
    // notes.prg exists only in the editor.
    client.notify("textDocument/didOpen",
                  {{"textDocument",
                    {{"uri", file_uri(project.file("main.prg"))},
                     {"languageId", "xbase"},
                     {"version", 1},
                     {"text", "PROCEDURE Main\n\n\n   AddItem( 1 ) ; AddItem( 2 )\nRETURN\n"}}}});
    // With no file on disk and no record in the tags file, this call can be found only through the
    // open document.
    client.notify("textDocument/didOpen", {{"textDocument",
                                            {{"uri", file_uri(project.file("notes.prg"))},
                                             {"languageId", "xbase"},
                                             {"version", 1},
                                             {"text", "? additem( 3 )\n"}}}});
    json answer = client.request("textDocument/references", references_at(project.file("items.prg"), 0, 12, true));
    EXPECT_EQ(places(project.root, answer),
              (std::vector<std::string>{"items.prg:1:9", "main.prg:4:18", "main.prg:4:3", "notes.prg:1:2"}));
    client.notify("textDocument/didClose", {{"textDocument", {{"uri", file_uri(project.file("main.prg"))}}}});
    client.notify("textDocument/didClose", {{"textDocument", {{"uri", file_uri(project.file("notes.prg"))}}}});
    // After the closes main.prg counts again as it is on disk, and notes.prg drops out altogether.
    answer = client.request("textDocument/references", references_at(project.file("items.prg"), 0, 12, true));
    EXPECT_EQ(places(project.root, answer), (std::vector<std::string>{"items.prg:1:9", "main.prg:3:3", "main.prg:5:3"}));
}

TEST(References, MoreExtensionsMappedByTheOptions)
{
    SmallProject project(std::map<std::string, std::string>{{"lib.prg", "FUNCTION Total( a )\nreturn a\n"},
                                                            {"calls.xpp", "? TOTAL( 1 ) // total\n"}});
    // The constructor has already run the tool without arguments. This second run names both
    // patterns and has to come before a client starts.
    ASSERT_TRUE(run_tool_in(project.root, {"*.prg", "*.xpp"}));
    // Each pass starts a server of its own, because the mapping is handed over in initialize.
    for (bool mapped : {false, true}) {
        LspClient client(project.root);
        // The key is written ".XPP" while the file is calls.xpp, so the mapping has to hold in any
        // letter case of the extension. The unmapped pass sends null options.
        client.initialize(project.root, json::object(), mapped ? json{{"extensions", {{".XPP", "xbase"}}}} : json());
        json answer = client.request("textDocument/references", references_at(project.file("lib.prg"), 0, 10, true));
        std::vector<std::string> expected = {"lib.prg:1:9"};
        if (mapped) expected.push_back("calls.xpp:1:2");  // in its letter case; the comment skipped
        // places() returns its list sorted, and "calls.xpp:1:2" belongs before "lib.prg:1:9".
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(places(project.root, answer), expected) << mapped;
    }
}

// Enough files that a search on one thread is still running when the
// client answers its first progress notice with a cancel.
std::map<std::string, std::string> many_files()
{
    std::map<std::string, std::string> files;
    // A comment line of 2000 blanks brings each file to about 2 KB, some 6 MB over all of them,
    // without adding a name to be found.
    std::string filler(2000, ' ');
    for (int i = 0; i < 3000; ++i) {
        std::string name = "f" + std::to_string(i);
        // One call of Shared in each of the 3000 files and its definition in shared.prg make the
        // 3001 places the tests expect.
        files[name + ".prg"] = "FUNCTION " + name + "\n? Shared()\n*" + filler + "\nreturn 1\n";
    }
    files["shared.prg"] = "FUNCTION Shared\nreturn 0\n";
    return files;
}

// Keeps the order of arrival, so front() and back() of the result are the first and the last
// notice for this token. Messages without a method, such as answers, and progress on other tokens
// are passed over.
std::vector<std::string> progress_kinds(const std::vector<json>& messages, const json& token)
{
    std::vector<std::string> kinds;
    for (const json& message : messages)
        if (message.value("method", "") == "$/progress" && message["params"]["token"] == token)
            kinds.push_back(message["params"]["value"]["kind"].get<std::string>());
    return kinds;
}

TEST(References, ACancelStopsTheSearchAndProgressIsReported)
{
    SmallProject project(many_files());
    LspClient client(project.root);
    // One thread keeps the search slow enough for a cancel to reach it while it runs.
    client.initialize(project.root, json::object(), {{"searchThreads", 1}});
    json params = references_at(project.file("shared.prg"), 0, 10, true);
    params["workDoneToken"] = "refs-1";

    // Not cancelled: begin, reports, end, then every call.
    json answer = client.request("textDocument/references", params);
    EXPECT_EQ(answer["result"].size(), 3001u);
    std::vector<std::string> kinds = progress_kinds(client.received(), "refs-1");
    // Three kinds mean at least one report between begin and end. The check must stop the test,
    // since front(), back() and the size less 2 below rely on it.
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), "begin");
    EXPECT_EQ(kinds.back(), "end");
    // Apart from the first and the last, each notice has to be a report: with 12 kinds, 10
    // reports.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "report"), static_cast<long>(kinds.size() - 2));
    // Emptied so that the next part judges only its own messages.
    client.received().clear();

    // Cancelled once the search has begun: the cancel is read while it runs.
    int id = client.next_id();
    // Sent by hand, because request() would wait for the answer and leave no moment to send the
    // cancel.
    client.send({{"jsonrpc", "2.0"}, {"id", id}, {"method", "textDocument/references"}, {"params", params}});
    // Waiting for the begin notice proves that the search is running before the cancel goes out. A
    // cancel sent earlier would test the case further down instead.
    std::optional<json> begin = client.receive();
    ASSERT_TRUE(begin && begin->value("method", "") == "$/progress") << (begin ? begin->dump() : "nothing");
    client.notify("$/cancelRequest", {{"id", id + 1000}});  // another request's cancel changes nothing
    client.notify("$/cancelRequest", {{"id", id}});
    // Notices have no id, so the first message with one is the answer. What comes before it is
    // kept for the check of the progress below.
    std::optional<json> message;
    while ((message = client.receive()) && !message->contains("id")) client.received().push_back(*message);
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)["id"], id);
    // The protocol's code for a cancelled request: the client gets an error and no partial list.
    EXPECT_EQ((*message)["error"]["code"], -32800) << message->dump();
    // A cancelled search still has to close its progress, and to do so before its answer, as only
    // messages that came before the answer are in this list.
    EXPECT_EQ(progress_kinds(client.received(), "refs-1").back(), "end");
    client.received().clear();

    // Without a token no progress comes; a cancel sent with its request is
    // honoured before the search begins; the server goes on.
    params.erase("workDoneToken");
    id = client.next_id();
    // Both messages go out in a single write, so the cancel lies right behind its request. Two
    // writes would leave the server time to begin the search between them.
    client.send_raw(framed(json({{"jsonrpc", "2.0"}, {"id", id}, {"method", "textDocument/references"}, {"params", params}})
                               .dump()) +
                    framed(json({{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", id}}}}).dump()));
    // The very first message must be the answer; a progress notice here would fail the check of
    // the error code.
    message = client.receive();
    ASSERT_TRUE(message);
    EXPECT_EQ((*message)["error"]["code"], -32800) << message->dump();
    // The same request without a cancel finds everything, so the cancel has left nothing behind
    // that cuts short a later search.
    EXPECT_EQ(client.request("textDocument/references", params)["result"].size(), 3001u);
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(client.received().empty()) << client.received().front().dump();
}

// A client that takes server-made progress and gives no token: the server
// asks it to create one and reports on it once it has answered; a client
// that does not answer sees no progress.
TEST(References, ProgressOnATokenTheServerAskedFor)
{
    SmallProject project(many_files());
    for (bool client_answers : {true, false}) {
        LspClient client(project.root);
        // The capability window.workDoneProgress is what allows the server to create a token
        // itself. The request below carries none.
        client.initialize(project.root, {{"window", {{"workDoneProgress", true}}}}, {{"searchThreads", 1}});
        int id = client.next_id();
        client.send({{"jsonrpc", "2.0"},
                     {"id", id},
                     {"method", "textDocument/references"},
                     {"params", references_at(project.file("shared.prg"), 0, 10, true)}});
        // The server's own request comes first, before any result. It has an id of the server's
        // and the token under which progress will run.
        std::optional<json> create = client.receive();
        ASSERT_TRUE(create && create->value("method", "") == "window/workDoneProgress/create")
            << (create ? create->dump() : "nothing");
        json token = (*create)["params"]["token"];
        // The answer goes back under the server's id with a null result. In the other pass nothing
        // is sent, and the search must finish all the same.
        if (client_answers) client.send({{"jsonrpc", "2.0"}, {"id", (*create)["id"]}, {"result", nullptr}});
        std::optional<json> message;
        while ((message = client.receive()) && !message->contains("id")) client.received().push_back(*message);
        ASSERT_TRUE(message);
        // The list is complete in both passes: progress depends on the client's answer, the result
        // does not.
        EXPECT_EQ((*message)["result"].size(), 3001u);
        std::vector<std::string> kinds = progress_kinds(client.received(), token);
        if (!client_answers) {
            // After the unanswered create request nothing but the result may arrive, neither
            // progress nor a second request.
            EXPECT_TRUE(client.received().empty()) << client.received().front().dump();
            continue;
        }
        // Begin and end are enough here; unlike the test above, this one demands no report between
        // them.
        ASSERT_GE(kinds.size(), 2u);
        EXPECT_EQ(kinds.front(), "begin");
        EXPECT_EQ(kinds.back(), "end");
        // Equal counts mean that each message kept was progress on this token and nothing else was
        // sent.
        EXPECT_EQ(client.received().size(), kinds.size());
    }
}

TEST(DocumentHighlight, TheNameInTheCurrentDocumentOnly)
{
    SmallProject project(xbase_and_c);
    LspClient client(project.root);
    client.initialize(project.root);
    json answer = client.request("textDocument/documentHighlight", at_position(project.file("main.prg"), 4, 5));
    EXPECT_EQ(places(project.root, answer), (std::vector<std::string>{"3:3", "5:3"}));
    ASSERT_EQ(answer["result"].size(), 2u);
    // The end is exclusive: column 3 plus the seven letters of the name is 10.
    EXPECT_EQ(answer["result"][0]["range"]["end"]["character"], 10);
    // Kind 1 is the protocol's plain text highlight, as against a read or a write.
    EXPECT_EQ(answer["result"][0]["kind"], 1);
    answer = client.request("textDocument/documentHighlight", at_position(project.file("use.c"), 4, 12));
    EXPECT_EQ(places(project.root, answer), (std::vector<std::string>{"1:4", "5:11"}));
    // A position past the last line gives an empty list, not an error.
    EXPECT_EQ(client.request("textDocument/documentHighlight", at_position(project.file("use.c"), 99, 0))["result"],
              json::array());
}

// AddItem is defined twice, with three parameters and with one, so that the choice of the active
// signature can be tested. The calls hold commas that must not count: inside strings, and in C
// inside a parenthesised group.
const std::map<std::string, std::string> calls_project = {
    {"items.prg", "FUNCTION AddItem( nQty, cCode, lKeep )\nreturn nQty\n\nFUNCTION Inner( x )\nreturn x\n"},
    {"more.prg", "STATIC FUNCTION AddItem( nQty )\nreturn nQty\n"},
    {"main.prg", "PROCEDURE Main\n   AddItem( 1, \"a,b\", Inner( 2 ), .T. )\nRETURN\n"},
    {"io.c", "static int put_row(const char *text, int width)\n{\n    return width;\n}\n"},
    {"use.c", "int use(void)\n{\n    return put_row(\"a, b\", (1, 2));\n}\n"},
};

struct ActiveCase {
    const char* what;
    const char* file;
    const char* text;  // the cursor goes right after it
    const char* label; // of the active signature; "" for none
    // Counted from 0, and not looked at when label is empty.
    int parameter;
};

TEST(SignatureHelp, TheActiveParameterAtEachCommaAndInNestedCalls)
{
    SmallProject project(calls_project);
    LspClient client(project.root);
    client.initialize(project.root);
    // A comma counts only at the level of the call itself. After "a, inside the string the index
    // is still 1, and after the string's own comma it is 2. After Inner( 2 ), it is 3, although
    // the label has only parameters 0 to 2: the index is not held back to the last one. Past the
    // closing parenthesis there is no call and the result is null.
    const ActiveCase cases[] = {
        {"after the parenthesis", "main.prg", "AddItem(", "FUNCTION AddItem( nQty, cCode, lKeep )", 0},
        {"after the first comma", "main.prg", "AddItem( 1,", "FUNCTION AddItem( nQty, cCode, lKeep )", 1},
        {"inside a string with a comma", "main.prg", "\"a,", "FUNCTION AddItem( nQty, cCode, lKeep )", 1},
        {"after the string", "main.prg", "\"a,b\",", "FUNCTION AddItem( nQty, cCode, lKeep )", 2},
        {"in a nested call", "main.prg", "Inner( 2", "FUNCTION Inner( x )", 0},
        {"after the nested call", "main.prg", "Inner( 2 ),", "FUNCTION AddItem( nQty, cCode, lKeep )", 3},
        {"after the call", "main.prg", ".T. )", "", 0},
        {"C, commas in a string and a group", "use.c", "(1, 2)", "static int put_row(const char *text, int width)", 1},
        {"C, in the group", "use.c", "(1,", "static int put_row(const char *text, int width)", 1},
    };
    for (const ActiveCase& c : cases) {
        json answer = client.request("textDocument/signatureHelp",
                                     project_position(project.file(c.file), c.text, static_cast<int>(strlen(c.text))));
        if (*c.label == 0) {
            EXPECT_TRUE(answer["result"].is_null()) << c.what << ": " << answer.dump();
            continue;
        }
        ASSERT_TRUE(answer["result"].is_object()) << c.what << ": " << answer.dump();
        const json& help = answer["result"];
        int active = help["activeSignature"].get<int>();
        // The label is looked up through activeSignature, so the check does not depend on the
        // order in which the server lists the definitions.
        EXPECT_EQ(help["signatures"][active]["label"], c.label) << c.what;
        EXPECT_EQ(help["activeParameter"], c.parameter) << c.what;
    }
}

TEST(SignatureHelp, EveryDefinitionGivesASignature)
{
    SmallProject project(calls_project);
    for (bool offsets : {false, true}) {
        LspClient client(project.root);
        // labelOffsetSupport decides the form of the parameter labels: pairs of offsets into the
        // signature's label with it, plain names without it.
        json capabilities = {
            {"textDocument",
             {{"signatureHelp",
               {{"signatureInformation", {{"parameterInformation", {{"labelOffsetSupport", offsets}}}}}}}}}};
        client.initialize(project.root, capabilities);
        json answer = client.request("textDocument/signatureHelp", project_position(project.file("main.prg"), "AddItem( 1,", 11));
        // Each pair is a start and an exclusive end in the label: "FUNCTION AddItem( " is 18
        // characters long, so nQty runs from 18 to 22, and cCode starts two further on, at 24.
        json expected_labels = offsets ? json::array({json::array({18, 22}), json::array({24, 29}), json::array({31, 36})})
                                       : json::array({"nQty", "cCode", "lKeep"});
        ASSERT_EQ(answer["result"]["signatures"].size(), 2u) << answer.dump();
        std::vector<std::string> labels;
        for (const json& signature : answer["result"]["signatures"]) labels.push_back(signature["label"]);
        // Sorted because only the set of signatures is checked, not their order.
        std::sort(labels.begin(), labels.end());
        EXPECT_EQ(labels, (std::vector<std::string>{"FUNCTION AddItem( nQty, cCode, lKeep )",
                                                    "STATIC FUNCTION AddItem( nQty )"}));
        // The cursor is in the second parameter: the signature with room
        // for it is the active one.
        const json& active = answer["result"]["signatures"][answer["result"]["activeSignature"].get<int>()];
        EXPECT_EQ(active["label"], "FUNCTION AddItem( nQty, cCode, lKeep )");
        json parameter_labels = json::array();
        for (const json& parameter : active["parameters"]) parameter_labels.push_back(parameter["label"]);
        EXPECT_EQ(parameter_labels, expected_labels) << offsets;
    }
}

TEST(References, ParametersOfTheWrongShapeAreInvalid)
{
    SmallProject project(xbase_and_c);
    LspClient client(project.root);
    client.initialize(project.root);
    // The sound request from which the broken ones are copied, each with one thing wrong; it is
    // sent itself at the end.
    json good = references_at(project.file("main.prg"), 2, 4, true);
    json no_position = good;
    no_position.erase("position");
    json bad_context = good;
    bad_context["context"] = {{"includeDeclaration", "yes"}};
    json context_no_object = good;
    context_no_object["context"] = 1;
    const std::pair<const char*, json> cases[] = {
        {"textDocument/references", no_position},
        {"textDocument/references", bad_context},
        {"textDocument/references", context_no_object},
        {"textDocument/signatureHelp", no_position},
        {"textDocument/documentHighlight", {{"textDocument", 5}, {"position", good["position"]}}},
    };
    for (const auto& [method, params] : cases) {
        json answer = client.request(method, params);
        // An answer without an error is replaced by its own text, which can never equal the number
        // and shows in the failure. -32602 is JSON-RPC's code for invalid parameters.
        EXPECT_EQ(answer.contains("error") ? answer["error"]["code"] : json(answer.dump()), -32602)
            << method << " " << params.dump();
    }
    // The server still answers after all the refusals: one definition and two calls.
    EXPECT_EQ(client.request("textDocument/references", good)["result"].size(), 3u);
}

TEST(WorkspaceFolders, AddedAndRemovedWhileTheServerRuns)
{
    using Files = std::map<std::string, std::string>;
    // Each project calls the function that the other defines, so a search has to cross folders to
    // find both places.
    SmallProject first(Files{{"a.prg", "FUNCTION Alpha\nreturn Beta()\n"}}, "first");
    SmallProject second(Files{{"b.prg", "FUNCTION Beta\nreturn Alpha()\n"}}, "second");
    LspClient client(first.root);
    json init = client.initialize(first.root);
    EXPECT_EQ(init["result"]["capabilities"]["workspace"]["workspaceFolders"],
              (json{{"supported", true}, {"changeNotifications", true}}));
    // Returns the names in the order the server gives them, unsorted.
    auto symbols = [&](const char* query) {
        std::vector<std::string> names;
        json answer = client.request("workspace/symbol", {{"query", query}});
        for (const json& symbol : answer["result"]) names.push_back(symbol["name"]);
        return names;
    };
    auto folder = [](const SmallProject& project) { return json{{"uri", file_uri(project.root)}, {"name", "x"}}; };
    // A notification has no answer, so its effect is seen only in the requests that follow it.
    auto change = [&](json added, json removed) {
        client.notify("workspace/didChangeWorkspaceFolders", {{"event", {{"added", added}, {"removed", removed}}}});
    };
    // a.prg calls Beta but does not define it, and a call alone makes no symbol.
    EXPECT_EQ(symbols("Beta"), std::vector<std::string>{});
    change(json::array({folder(second)}), json::array());
    EXPECT_EQ(symbols("Beta"), std::vector<std::string>{"Beta"});
    json answer = client.request("textDocument/references", references_at(first.file("a.prg"), 0, 10, true));
    std::vector<std::string> uris;
    // Whole uris are compared, because places() shortens names against one root only and the
    // results lie under two.
    for (const json& location : answer["result"]) uris.push_back(location["uri"]);
    std::sort(uris.begin(), uris.end());
    std::vector<std::string> expected = {file_uri(first.file("a.prg")), file_uri(second.file("b.prg"))};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(uris, expected);
    change(json::array(), json::array({folder(first)}));
    EXPECT_EQ(symbols("Alpha"), std::vector<std::string>{});
    EXPECT_EQ(symbols("Beta"), std::vector<std::string>{"Beta"});
    // A malformed event changes nothing and gets no answer.
    client.notify("workspace/didChangeWorkspaceFolders", {{"event", {{"added", json::array({folder(first)})}}}});
    client.notify("workspace/didChangeWorkspaceFolders", {{"event", 5}});
    EXPECT_EQ(symbols("Alpha"), std::vector<std::string>{});
    // Added again, after its tags file was let go: read afresh.
    write_file(first.file("a2.prg"), "FUNCTION Alpha2\nreturn 1\n");
    // The new function becomes known only through the tags file, so the tool has to run before the
    // folder is added again.
    ASSERT_TRUE(run_tool_in(first.root));
    change(json::array({folder(first)}), json::array());
    EXPECT_EQ(symbols("Alpha"), (std::vector<std::string>{"Alpha", "Alpha2"}));
    EXPECT_TRUE(client.received().empty()) << client.received().front().dump();
}

}  // namespace
