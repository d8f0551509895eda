// Tags files that change while the server runs, and the runs of the tool
// after a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "held_lock.h"
#include "sample_project.h"

namespace {

constexpr const char* later_source = "* written after the first run\nFUNCTION Later\nreturn 2\n";

// The tool as the server starts it: under Wine the Windows program itself
// (BRAMBLEX_SERVER_TOOL), which the Windows server starts as a Windows
// process, else the tool the tests run.
std::string server_tool_path()
{
    const char* tool = getenv("BRAMBLEX_SERVER_TOOL");
    return tool ? tool : tool_path();
}

std::vector<std::string> where_later_lands(LspClient& client, const SampleProject& project)
{
    return landings(project, client.request("textDocument/definition", project.position_of("stock.prg", "Later")));
}

TEST(TagsFileChanges, ARegeneratedTagsFileIsReadWithoutARestart)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root);
    EXPECT_EQ(where_later_lands(client, project), std::vector<std::string>{});
    write_file(project.file("later.prg"), later_source);
    ASSERT_TRUE(project.run_tool());
    EXPECT_EQ(where_later_lands(client, project), std::vector<std::string>{"later.prg:2"});
    // A regenerated file of exactly the same size is noticed too.
    write_file(project.file("later.prg"), "* written after the first run\nFUNCTION Lator\nreturn 2\n");
    ASSERT_TRUE(project.run_tool());
    EXPECT_EQ(where_later_lands(client, project), std::vector<std::string>{});
}

TEST(TagsFileChanges, ATagsFileThatDisappearsAndComesBack)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root);
    std::string tags = read_file(project.file("tags")).value();
    std::filesystem::remove(project.file("tags"));
    EXPECT_EQ(landings(project, client.request("textDocument/definition", project.position_of("stock.prg", "additem"))),
              std::vector<std::string>{});
    EXPECT_EQ(client.request("workspace/symbol", {{"query", ""}})["result"], json::array());
    std::filesystem::create_directory(project.file("tags"));  // a directory in its place
    EXPECT_EQ(client.request("workspace/symbol", {{"query", ""}})["result"], json::array());
    std::filesystem::remove(project.file("tags"));
    write_file(project.file("tags"), tags);
    EXPECT_EQ(landings(project, client.request("textDocument/definition", project.position_of("stock.prg", "additem"))),
              std::vector<std::string>{"stock.prg:9"});
}

// A watcher's notice that the tags file was deleted, then that it was
// created again: the server answers from neither the deleted file nor an
// old reading of it.
TEST(TagsFileChanges, ADeletionNoticedByTheWatcher)
{
    SampleProject project;
    LspClient client(project.root);
    json capabilities = {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}};
    client.initialize(project.root, capabilities);
    auto tags_changed = [&](int type) {
        client.notify("workspace/didChangeWatchedFiles",
                      {{"changes", json::array({{{"uri", file_uri(project.file("tags"))}, {"type", type}}})}});
    };
    auto additem_lands = [&]() {
        return landings(project, client.request("textDocument/definition", project.position_of("stock.prg", "additem")));
    };
    size_t records = client.request("workspace/symbol", {{"query", ""}})["result"].size();
    ASSERT_GT(records, 0u);
    std::string tags = read_file(project.file("tags")).value();
    std::filesystem::remove(project.file("tags"));
    tags_changed(3);
    EXPECT_EQ(client.request("workspace/symbol", {{"query", ""}})["result"], json::array());
    EXPECT_EQ(additem_lands(), std::vector<std::string>{});
    write_file(project.file("tags"), tags);
    tags_changed(1);
    EXPECT_EQ(client.request("workspace/symbol", {{"query", ""}})["result"].size(), records);
    EXPECT_EQ(additem_lands(), std::vector<std::string>{"stock.prg:9"});
}

// The tags file of one writing: a Probe record into v<writing>.prg, an
// Only<writing> record, and filler records enough that folding its names
// for workspace symbols takes a while, so that a writing that follows at
// once comes while the last one's names are still being folded.
std::string tags_of_writing(int writing, int fillers)
{
    std::string text;
    char line[96];
    for (int i = 0; i < fillers; ++i) {
        snprintf(line, sizeof line, "Filler%06d\tfiller.prg\tFUNCTION[ \\t]@Filler%06d\n", i, i);
        text += line;
    }
    text += "Only" + std::to_string(writing) + "\tfiller.prg\tFUNCTION[ \\t]@Only" + std::to_string(writing) + "\n";
    text += "Probe\tv" + std::to_string(writing) + ".prg\tFUNCTION[ \\t]@Probe\n";
    return text;
}

// The tags file written again in each of the ways tools and users do it,
// while the server holds a reading of the old one: every answer after it
// comes from the new file, whole, and none from the old.
TEST(TagsFileChanges, EachWayOfWritingTheFileAgainIsAnsweredFromTheNewFile)
{
    constexpr int many = 200000;
    enum class Way { renamed_over, in_place_and_told };
    struct Writing {
        Way way;
        int number;
        int fillers;
    };
    struct Case {
        const char* what;
        std::vector<Writing> writings;  // each followed by a definition; the last is number 2
    };
    const Case cases[] = {
        {"renamed over", {{Way::renamed_over, 2, many}}},
        {"written in place, the same size, and the watcher tells", {{Way::in_place_and_told, 2, many}}},
        {"cut short in place while mapped", {{Way::in_place_and_told, 2, 10}}},
        {"written twice at once, the second while the first is read",
         {{Way::renamed_over, 102, many}, {Way::renamed_over, 2, many}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleProject project;
        for (int number : {1, 2, 102}) write_file(project.file("v" + std::to_string(number) + ".prg"), "FUNCTION Probe\n");
        write_file(project.file("calls.prg"), "Probe()\n");
        write_file(project.file("tags"), tags_of_writing(1, many));
        LspClient client(project.root);
        json capabilities = {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}};
        client.initialize(project.root, capabilities);
        auto probe_lands = [&] {
            return landings(project, client.request("textDocument/definition", at_position(project.file("calls.prg"), 0, 1)));
        };
        auto names_holding = [&](const std::string& query) {
            std::vector<std::string> names;
            json answer = client.request("workspace/symbol", {{"query", query}});
            for (const json& symbol : answer["result"])
                names.push_back(symbol["name"]);
            return names;
        };
        ASSERT_EQ(probe_lands(), std::vector<std::string>{"v1.prg:1"});
        ASSERT_EQ(names_holding("only"), std::vector<std::string>{"Only1"});
        // Each new file is made first, so that renaming one over the tags
        // file right after the answer to the last comes at once.
        for (const Writing& writing : c.writings)
            write_file(project.file("tags." + std::to_string(writing.number)), tags_of_writing(writing.number, writing.fillers));
        for (const Writing& writing : c.writings) {
            std::string made = project.file("tags." + std::to_string(writing.number));
            if (writing.way == Way::renamed_over) {
                std::filesystem::rename(made, project.file("tags"));
            } else {
                write_file(project.file("tags"), read_file(made).value());
                client.notify("workspace/didChangeWatchedFiles",
                              {{"changes", json::array({{{"uri", file_uri(project.file("tags"))}, {"type", 2}}})}});
            }
            EXPECT_EQ(probe_lands(), std::vector<std::string>{"v" + std::to_string(writing.number) + ".prg:1"});
        }
        EXPECT_EQ(names_holding("only"), std::vector<std::string>{"Only2"});
        EXPECT_EQ(names_holding("filler").size(), std::min<size_t>(static_cast<size_t>(c.writings.back().fillers), 100));
    }
}

TEST(TagsFileChanges, AWatcherIsRegisteredWhenTheClientOffersIt)
{
    SampleProject project;
    LspClient client(project.root);
    json capabilities = {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}};
    client.initialize(project.root, capabilities);
    std::optional<json> registration = client.receive();
    ASSERT_TRUE(registration);
    EXPECT_EQ((*registration)["method"], "client/registerCapability");
    json watcher = (*registration)["params"]["registrations"][0];
    EXPECT_EQ(watcher["method"], "workspace/didChangeWatchedFiles");
    EXPECT_EQ(watcher["registerOptions"]["watchers"][0]["globPattern"], "**/tags");
    client.send({{"jsonrpc", "2.0"}, {"id", (*registration)["id"]}, {"result", nullptr}});
    write_file(project.file("later.prg"), later_source);
    ASSERT_TRUE(project.run_tool());
    client.notify("workspace/didChangeWatchedFiles",
                  {{"changes", json::array({{{"uri", file_uri(project.file("tags"))}, {"type", 2}}})}});
    EXPECT_EQ(where_later_lands(client, project), std::vector<std::string>{"later.prg:2"});
    EXPECT_TRUE(client.received().empty()) << client.received().front().dump();
}

TEST(TagsFileChanges, NoWatcherWithoutTheClientsOffer)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root);
    EXPECT_FALSE(client.receive(300));
}

// The messages of the given method among those received so far.
std::vector<json> messages(LspClient& client, const std::string& method)
{
    std::vector<json> out;
    for (const json& message : client.received())
        if (message.value("method", "") == method) out.push_back(message);
    return out;
}

// Waits until count messages of the method have come.
bool wait_for(LspClient& client, const std::string& method, size_t count)
{
    while (messages(client, method).size() < count) {
        std::optional<json> message = client.receive(20000);
        if (!message) return false;
        client.received().push_back(*message);
    }
    return true;
}

void save(LspClient& client, const SampleProject& project, const std::string& name)
{
    client.notify("textDocument/didSave", {{"textDocument", {{"uri", file_uri(project.file(name))}}}});
}

// One step of a program that the server runs after a save in place of the
// tool.
struct Step {
    enum Kind { print, append, sleep_ms, cwd, exit_with, input };
    Step(Kind kind, std::string text = "", std::string file = "") : kind(kind), text(std::move(text)), file(std::move(file))
    {
    }
    Kind kind;
    std::string text;  // printed or appended; the milliseconds or the status
    std::string file;  // appended to
};

// The shell's word for text, in single quotes.
std::string sh_word(const std::string& text)
{
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

std::string sh_step(const Step& step)
{
    switch (step.kind) {
    case Step::print: return "echo " + sh_word(step.text);
    case Step::append: return "echo " + sh_word(step.text) + " >> " + sh_word(step.file);
    case Step::sleep_ms: return "sleep " + std::to_string(std::stoi(step.text) / 1000.0);
    case Step::cwd: return "pwd";
    case Step::exit_with: return "exit " + step.text;
    case Step::input:
        return "echo \"input: $(wc -c | tr -d ' ') bytes\"; if [ -t 0 ]; then echo terminal; else echo no terminal; fi";
    }
    return "";
}

std::string probe_step(const Step& step)
{
    switch (step.kind) {
    case Step::print: return "print:" + step.text;
    case Step::append: return "append:" + step.file + ":" + step.text;
    case Step::sleep_ms: return "sleep:" + step.text;
    case Step::cwd: return "cwd";
    case Step::exit_with: return "exit:" + step.text;
    case Step::input: return "input";
    }
    return "";
}

// The options that make the server run the steps after a save: a POSIX
// shell script, or under Wine the Windows build's run_probe
// (BRAMBLEX_RUN_PROBE), since the Windows server starts Windows programs.
json running(const std::vector<Step>& steps)
{
    json options = {{"runOnSave", true}, {"args", json::array()}};
    if (const char* probe = getenv("BRAMBLEX_RUN_PROBE")) {
        options["program"] = probe;
        for (const Step& step : steps) options["args"].push_back(probe_step(step));
        return options;
    }
    std::string script;
    for (const Step& step : steps) script += (script.empty() ? "" : "; ") + sh_step(step);
    options["program"] = "/bin/sh";
    options["args"] = {"-c", script};
    return options;
}

TEST(RunOnSave, TheToolRunsAndItsNewFileIsUsed)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root, json::object(), {{"runOnSave", true}, {"program", server_tool_path()}});
    write_file(project.file("later.prg"), later_source);
    save(client, project, "later.prg");
    ASSERT_TRUE(wait_for(client, "window/logMessage", 1));
    std::string log = messages(client, "window/logMessage")[0]["params"]["message"];
    EXPECT_NE(log.find("BRAMBLEX v2"), std::string::npos) << log;
    EXPECT_NE(log.find("7 Files Processed, 14 New Tags Generated"), std::string::npos) << log;
    EXPECT_EQ(where_later_lands(client, project), std::vector<std::string>{"later.prg:2"});
    EXPECT_TRUE(messages(client, "window/showMessage").empty());
}

TEST(RunOnSave, OffUnlessAskedFor)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root, json::object(), {{"program", server_tool_path()}});
    write_file(project.file("later.prg"), later_source);
    save(client, project, "later.prg");
    EXPECT_FALSE(client.receive(500));
    EXPECT_EQ(where_later_lands(client, project), std::vector<std::string>{});
}

TEST(RunOnSave, AFailedRunBecomesOneMessageShown)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root, json::object(),
                      running({{Step::print, "cannot go on"}, {Step::exit_with, "1"}}));
    save(client, project, "stock.prg");
    ASSERT_TRUE(wait_for(client, "window/showMessage", 1));
    ASSERT_TRUE(wait_for(client, "window/logMessage", 1));
    EXPECT_NE(messages(client, "window/logMessage")[0]["params"]["message"].get<std::string>().find("cannot go on"),
              std::string::npos);
    json shown = messages(client, "window/showMessage")[0]["params"];
    EXPECT_EQ(shown["type"], 1);
    EXPECT_NE(shown["message"].get<std::string>().find("exit status 1"), std::string::npos) << shown.dump();
    EXPECT_FALSE(client.receive(300));
    EXPECT_EQ(messages(client, "window/showMessage").size(), 1u);
}

TEST(RunOnSave, AProgramThatCannotStart)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root, json::object(), {{"runOnSave", true}, {"program", project.file("no-such-tool")}});
    save(client, project, "stock.prg");
    ASSERT_TRUE(wait_for(client, "window/showMessage", 1));
    EXPECT_EQ(client.request("shutdown", nullptr)["result"], nullptr);
}

TEST(RunOnSave, NoTerminalAndNoInput)
{
    SampleProject project;
    LspClient client(project.root);
    const char* script = "ls -l /proc/self/fd/0; tty; cat; echo sid=$(ps -o sid= -p $$) pid=$$; pwd";
    client.initialize(project.root, json::object(),
                      {{"runOnSave", true}, {"program", "/bin/sh"}, {"args", {"-c", script}}});
    save(client, project, "stock.prg");
    ASSERT_TRUE(wait_for(client, "window/logMessage", 1));
    std::string log = messages(client, "window/logMessage")[0]["params"]["message"];
    EXPECT_NE(log.find("-> /dev/null"), std::string::npos) << log;
    EXPECT_NE(log.find("not a tty"), std::string::npos) << log;
    // The run leads a session of its own: its session id is its process id.
    size_t sid = log.find("sid=");
    size_t pid = log.find(" pid=");
    ASSERT_NE(sid, std::string::npos);
    std::string sid_value = log.substr(sid + 4, pid - sid - 4);
    sid_value.erase(0, sid_value.find_first_not_of(' '));
    std::string pid_value = log.substr(pid + 5, log.find('\n', pid) - pid - 5);
    EXPECT_EQ(sid_value, pid_value) << log;
    EXPECT_NE(log.find(project.root + "\n"), std::string::npos) << log;
}

// What the run gets on every system: no bytes of input, and no terminal
// (on Windows no console input and no console window).
TEST(RunOnSave, TheRunGetsNoInputAndNoTerminal)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root, json::object(), running({{Step::input}}));
    save(client, project, "stock.prg");
    ASSERT_TRUE(wait_for(client, "window/logMessage", 1));
    EXPECT_EQ(messages(client, "window/logMessage")[0]["params"]["message"],
              "bramblex in " + project.root + ":\ninput: 0 bytes\nno terminal\n");
}

// Initializes with these workspace folders (none: no workspace at all).
void initialize_with_folders(LspClient& client, const std::vector<std::string>& folders, const json& options)
{
    json params = {{"processId", nullptr}, {"capabilities", json::object()}, {"initializationOptions", options}};
    if (!folders.empty()) {
        params["rootUri"] = file_uri(folders.front());
        params["workspaceFolders"] = json::array();
        for (const std::string& folder : folders)
            params["workspaceFolders"].push_back({{"uri", file_uri(folder)}, {"name", folder}});
    }
    ASSERT_TRUE(client.request("initialize", params).contains("result"));
    client.notify("initialized", json::object());
}

// A save outside every workspace folder runs nothing, whatever "tags" is
// in the document's directory: another tool's file stays as it was.
TEST(RunOnSave, NotRunForADocumentOutsideTheWorkspace)
{
    const std::string foreign = "!_TAG_FILE_FORMAT\t2\t/extended format/\nBrew\tcafe.prg\t/^FUNCTION Brew$/;\"\tf\n";
    struct Case {
        const char* what;
        bool with_workspace;
    };
    const Case cases[] = {{"a workspace elsewhere", true}, {"no workspace at all", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleProject project;
        std::string elsewhere = project.temp.file("elsewhere");
        std::filesystem::create_directory(elsewhere);
        write_file(elsewhere + "/tags", foreign);
        write_file(elsewhere + "/hello.c", "int hello(void)\n{\n}\n");
        LspClient client(project.root);
        std::vector<std::string> folders;
        if (c.with_workspace) folders.push_back(project.root);
        initialize_with_folders(client, folders, {{"runOnSave", true}, {"program", server_tool_path()}});
        client.notify("textDocument/didSave", {{"textDocument", {{"uri", file_uri(elsewhere + "/hello.c")}}}});
        ASSERT_TRUE(wait_for(client, "window/logMessage", 1));
        std::string log = messages(client, "window/logMessage")[0]["params"]["message"];
        EXPECT_NE(log.find("not run"), std::string::npos) << log;
        EXPECT_EQ(read_file(elsewhere + "/tags").value_or(""), foreign);
        EXPECT_FALSE(client.receive(300));
        EXPECT_TRUE(messages(client, "window/showMessage").empty());
    }
}

// A folder as the program run after a save names its current folder: as
// Windows does under Wine, where the root of the host's files is drive Z:
// ("Z:\tmp\..."), or as it is.
std::string as_the_program_names_it(const std::string& folder)
{
    if (!getenv("BRAMBLEX_RUN_PROBE")) return folder;
    std::string name = "Z:" + folder;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// With nested workspace folders the run belongs to the innermost one that
// holds the document, in whatever order the client lists them.
TEST(RunOnSave, RunsInTheInnermostFolder)
{
    SampleProject project;
    std::string inner = project.file("inner");
    std::filesystem::create_directory(inner);
    write_file(inner + "/more.prg", "FUNCTION More\n");
    const std::vector<std::string> orders[] = {{project.root, inner}, {inner, project.root}};
    for (const std::vector<std::string>& folders : orders) {
        SCOPED_TRACE(folders.front());
        LspClient client(project.root);
        initialize_with_folders(client, folders, running({{Step::cwd}}));
        client.notify("textDocument/didSave", {{"textDocument", {{"uri", file_uri(inner + "/more.prg")}}}});
        ASSERT_TRUE(wait_for(client, "window/logMessage", 1));
        std::string log = messages(client, "window/logMessage")[0]["params"]["message"];
        EXPECT_EQ(log, "bramblex in " + inner + ":\n" + as_the_program_names_it(inner) + "\n");
    }
}

TEST(RunOnSave, OneRunAtATimeAndSavesDuringARunMakeOneMore)
{
    SampleProject project;
    LspClient client(project.root);
    std::string journal = project.temp.file("journal");
    client.initialize(project.root, json::object(),
                      running({{Step::append, "start", journal}, {Step::sleep_ms, "400"}, {Step::append, "end", journal}}));
    for (int i = 0; i < 4; ++i) save(client, project, "stock.prg");
    // The server answers requests while the tool runs.
    json answer = client.request("workspace/symbol", {{"query", "AddItem"}});
    EXPECT_EQ(answer["result"].size(), 1u);
    EXPECT_FALSE(path_exists(journal) && read_file(journal).value().find("end") != std::string::npos);
    ASSERT_TRUE(wait_for(client, "window/logMessage", 2));
    EXPECT_FALSE(client.receive(800));
    EXPECT_EQ(read_file(journal).value_or(""), "start\nend\nstart\nend\n");
}

// The folder's lock held as another run of the tool holds it: by this
// process on POSIX; under Wine, where the tool's lock is a Windows one, by
// run_probe (started through BRAMBLEX_WINE_RUN) until release() makes the
// file it waits for.
class AnotherRunsLock {
public:
    AnotherRunsLock(const std::string& folder, const std::string& release_file) : release_file_(release_file)
    {
        const char* probe = getenv("BRAMBLEX_RUN_PROBE");
        const char* wine_run = getenv("BRAMBLEX_WINE_RUN");
        if (!probe || !wine_run) {
            posix_.emplace(folder);
            return;
        }
        ProcessSpec spec;
        spec.program = "/bin/sh";
        spec.args = {wine_run, probe, "hold_lock:" + folder, "print:held", "wait_for:" + release_file};
        spec.cwd = folder;
        spec.env = clean_environment();
        spec.timeout_ms = 60000;
        spec.on_output = [this](int, const std::string& output) {
            held_ = output.find("held") != std::string::npos;
            return held_.load();
        };
        holder_ = std::thread([this, spec] {
            run_process(spec);
            ended_ = true;
        });
        for (int waited = 0; !held_ && !ended_ && waited < 30000; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~AnotherRunsLock() { release(); }
    AnotherRunsLock(const AnotherRunsLock&) = delete;
    AnotherRunsLock& operator=(const AnotherRunsLock&) = delete;

    bool held() const { return posix_ ? posix_->fd >= 0 : held_ && !ended_; }
    void release()
    {
        if (posix_) posix_->release();
        if (!holder_.joinable()) return;
        write_file(release_file_, "");
        holder_.join();
    }

private:
    std::string release_file_;
    std::optional<HeldLock> posix_;
    std::atomic<bool> held_{false};
    std::atomic<bool> ended_{false};
    std::thread holder_;
};

// A run waiting for the folder's lock keeps the server from ending neither
// at exit nor at the end of its input.  The run is left to go on alone: it
// writes the new tags file once the lock is free.
TEST(RunOnSave, TheServerEndsWhileARunWaitsForTheLock)
{
    struct Case {
        const char* what;
        bool by_exit;
        int status;
    };
    const Case cases[] = {{"shutdown and exit", true, 0}, {"end of input", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SampleProject project;
        write_file(project.file("later.prg"), later_source);
        AnotherRunsLock lock(project.root, project.temp.file("release"));
        ASSERT_TRUE(lock.held());
        LspClient client(project.root);
        client.initialize(project.root, json::object(), {{"runOnSave", true}, {"program", server_tool_path()}});
        save(client, project, "later.prg");
        if (c.by_exit) {
            EXPECT_EQ(client.request("shutdown", nullptr)["result"], nullptr);
            client.notify("exit", nullptr);
        } else {
            client.close_input();
        }
        EXPECT_EQ(client.wait_for_exit(5000), c.status);  // long before the lock is released
        lock.release();
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (read_file(project.file("tags")).value_or("").find("Later\t") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(read_file(project.file("tags")).value_or("").find("Later\tlater.prg\tFUNCTION[ \\t]@Later\r\n"),
                  std::string::npos);
    }
}

}  // namespace
