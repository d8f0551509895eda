// What the server takes from its client: the process that started it, the
// hover formats it shows, and completion that fits what it has typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "lsp_client.h"
#include "process.h"
#include "sample_project.h"

namespace {

// A process that waits to be killed, and is reaped.
struct StandIn {
    // Runs before the constructor's body, so parent and child both enter that body, the child with
    // pid 0 and the parent with the child's id, or -1 if fork failed.
    pid_t pid = fork();
    StandIn()
    {
        // The child must never return from here, or a second copy of the test program would go on
        // running the tests. _exit also skips the exit handlers and stdio buffers it shares by
        // copy with the parent.
        if (pid == 0) {
            pause();
            _exit(0);
        }
    }
    void end()
    {
        // Covers a failed fork and a second call from the destructor. kill with -1 or 0 would
        // signal many processes rather than one.
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        // Until it is reaped, a killed child stays a zombie whose id still exists, so a look at
        // that id could still find it.
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~StandIn() { end(); }
};

TEST(ClientProcess, TheServerEndsWhenTheProcessThatStartedItIsGone)
{
    SampleProject project;
    StandIn editor;
    ASSERT_GT(editor.pid, 0);
    LspClient client(project.root);
    // Built by hand because LspClient::initialize sends a null processId.
    json params = {{"processId", editor.pid}, {"rootUri", file_uri(project.root)}, {"capabilities", json::object()}};
    ASSERT_TRUE(client.request("initialize", params).contains("result"));
    client.notify("initialized", json::object());
    // Alive past the first look at the process.
    usleep(1500 * 1000);
    json answer = client.request("textDocument/definition", project.position_of("stock.prg", "additem"));
    EXPECT_EQ(landings(project, answer), std::vector<std::string>{"stock.prg:9"});
    // Its input still open, the server ends within a look or two.
    editor.end();
    // wait_for_exit gives -1 for a timeout or a death by signal, so 1 can only be an exit status
    // the server chose itself.
    EXPECT_EQ(client.wait_for_exit(10000), 1);
}

TEST(ClientProcess, NoProcessIdOrOneThatNamesNoProcessIsNotWatched)
{
    SampleProject project;
    // In turn: no id, two numbers that are no single process, a string of digits, and 2^40, which
    // is too large for a 32-bit pid_t.
    for (json pid : {json(nullptr), json(0), json(-1), json("12"), json(int64_t{1} << 40)}) {
        LspClient client(project.root);
        json params = {{"processId", pid}, {"rootUri", file_uri(project.root)}, {"capabilities", json::object()}};
        ASSERT_TRUE(client.request("initialize", params).contains("result")) << pid;
        // Leaves the server time to look at a process if it wrongly took the id for one; the
        // answer that follows proves it is still running.
        usleep(1200 * 1000);
        json answer = client.request("textDocument/definition", project.position_of("stock.prg", "additem"));
        EXPECT_EQ(landings(project, answer), std::vector<std::string>{"stock.prg:9"}) << pid;
    }
}

TEST(Hover, InTheFormatTheClientPrefers)
{
    SampleProject project;
    // The first format in the client's list that the server knows wins: "asciidoc" is passed over
    // for "markdown". No list at all, or a bare string where an array belongs, gives plaintext.
    const std::pair<json, const char*> cases[] = {
        {json::object(), "plaintext"},
        {{{"textDocument", {{"hover", {{"contentFormat", {"plaintext"}}}}}}}, "plaintext"},
        {{{"textDocument", {{"hover", {{"contentFormat", {"plaintext", "markdown"}}}}}}}, "plaintext"},
        {{{"textDocument", {{"hover", {{"contentFormat", {"markdown", "plaintext"}}}}}}}, "markdown"},
        {{{"textDocument", {{"hover", {{"contentFormat", {"asciidoc", "markdown"}}}}}}}, "markdown"},
        {{{"textDocument", {{"hover", {{"contentFormat", "markdown"}}}}}}, "plaintext"},
    };
    for (const auto& [capabilities, kind] : cases) {
        LspClient client(project.root);
        client.initialize(project.root, capabilities);
        json hover = client.request("textDocument/hover", project.position_of("dbfcsv.c", "skip_blanks(argv"));
        const json& contents = hover["result"]["contents"];
        EXPECT_EQ(contents["kind"], kind) << capabilities.dump();
        std::string value = contents["value"];
        std::string line = "static char *skip_blanks(char *text)";
        // In markdown only the source line stands inside the code fence, with the place below it;
        // plaintext is the same two lines without the fence.
        std::string expected = std::string(kind) == "markdown" ? "```\n" + line + "\n```\ndbfcsv.c:5" : line + "\ndbfcsv.c:5";
        EXPECT_EQ(value, expected) << capabilities.dump();
    }
}

// Three files define Push, two of them twice; a qualified name and a name
// in another letter case begin the same.
TEST(Completion, ANameOnceWithItsFilesAndAnEditOfTheWholeWord)
{
    TempDir temp;
    // Columns count from 0. In the second line "Stack::push" covers 9 to 20, and a cursor at 18
    // stands after "Stack::pu"; in the third, "Stack::" covers 4 to 11.
    write_file(temp.file("use.cpp"), "x = Stack::pu;\ny = Pu + Stack::push(1);\nz = Stack::\n");
    // "Pu" must find both PUSHALL and Push, as letter case is ignored, but not Stack::push, whose
    // full name begins otherwise. The two records of Push in a.prg, and the two in c.prg, must
    // each give their file once.
    write_file(temp.file("tags"),
               "PUSHALL\tc.prg\tFUNCTION[ \\t]@PUSHALL\r\n"
               "Push\ta.prg\tFUNCTION[ \\t]@Push\r\n"
               "Push\ta.prg\tPROCEDURE[ \\t]@Push\r\n"
               "Push\tb.prg\tFUNCTION[ \\t]@Push\r\n"
               "Push\tc.prg\tFUNCTION[ \\t]@Push\r\n"
               "Push\tc.prg\tPROCEDURE[ \\t]@Push\r\n"
               "Stack::push\tstack.cpp\tvoid Stack::push(int v)\r\n");
    LspClient client(temp.path);
    client.initialize(temp.path);
    struct Case {
        const char* what;
        int line;
        int character;
        int start;  // of the range replaced
        int end;
        std::vector<std::string> expected;  // "label detail newText"
    };
    // The numbers are line, cursor, then start and end of the range. The start lies before the
    // qualifier, so accepting "Stack::push" replaces "Stack::pu" and does not leave a doubled
    // "Stack::".
    const Case cases[] = {
        {"the end of a qualified word", 0, 13, 4, 13, {"Stack::push stack.cpp Stack::push"}},
        {"inside a word: all of it is replaced", 1, 18, 9, 20, {"Stack::push stack.cpp Stack::push"}},
        {"a plain word", 1, 6, 4, 6, {"PUSHALL c.prg PUSHALL", "Push a.prg, b.prg, c.prg Push"}},
        {"right after a '::' being typed", 2, 11, 4, 11, {"Stack::push stack.cpp Stack::push"}},
    };
    for (const Case& c : cases) {
        json answer = client.request("textDocument/completion", at_position(temp.file("use.cpp"), c.line, c.character));
        std::vector<std::string> found;
        // An error answer has no items, so the loop runs zero times and the comparison after it
        // fails, since no case expects an empty list.
        for (const json& item : answer["result"]["items"]) {
            found.push_back(item["label"].get<std::string>() + " " + item["detail"].get<std::string>() + " " +
                            item["textEdit"]["newText"].get<std::string>());
            const json& range = item["textEdit"]["range"];
            // The outer parentheses keep the commas within the braces from splitting the macro's
            // arguments.
            EXPECT_EQ(range["start"], (json{{"line", c.line}, {"character", c.start}})) << c.what;
            EXPECT_EQ(range["end"], (json{{"line", c.line}, {"character", c.end}})) << c.what;
        }
        // The order of the items is not tested. Expected lists must be in byte order, which puts
        // "PUSHALL" before "Push" because 'U' is less than 'u'.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.expected) << c.what;
        EXPECT_EQ(answer["result"]["isIncomplete"], false) << c.what;
    }
}

// More names than an answer holds, each in many files: the answer is full
// of distinct names, and says there are more.
TEST(Completion, ManyRecordsOfFewNamesStillFillTheAnswer)
{
    TempDir temp;
    write_file(temp.file("use.prg"), "? N\n");
    std::string tags;
    // 300 names in 8 files make 2400 records. Counting from 1000 keeps each name at four digits,
    // so the records are written in ascending order.
    for (int name = 0; name < 300; ++name)
        for (int file = 0; file < 8; ++file)
            tags += "N" + std::to_string(1000 + name) + "\tf" + std::to_string(file) + ".prg\tFUNCTION[ \\t]@N" +
                    std::to_string(1000 + name) + "\r\n";
    write_file(temp.file("tags"), tags);
    LspClient client(temp.path);
    client.initialize(temp.path);
    json answer = client.request("textDocument/completion", at_position(temp.file("use.prg"), 0, 3));
    const json& items = answer["result"]["items"];
    std::set<std::string> names;
    for (const json& item : items) names.insert(item["label"].get<std::string>());
    // A set drops repeats, so equal sizes mean that no label came twice.
    EXPECT_EQ(names.size(), items.size());
    // The limit has to count names: 200 records would hold only 25 names of 8 files each.
    EXPECT_EQ(items.size(), 200u);
    EXPECT_EQ(answer["result"]["isIncomplete"], true);
    // Stops the test before items[0], since indexing an empty constant array is undefined.
    ASSERT_FALSE(items.empty());
    // Five files are spelled out and the rest counted: 8 - 5 = 3.
    EXPECT_EQ(items[0]["detail"], "f0.prg, f1.prg, f2.prg, f3.prg, f4.prg and 3 more");
}

}  // namespace
