// The protocol's rules, and every kind of bad input, against the real
// server over pipes: after each bad message the server must answer the
// next good one.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "sample_project.h"

namespace {

// Gives the error's code, or a string holding the whole message when there is no error. That
// string equals no number, so a failed comparison prints what the server really sent. An "error"
// member must hold a "code", since a const json is not extended by a lookup.
json error_code_of(const json& message)
{
    return message.contains("error") ? message["error"]["code"] : json("no error: " + message.dump());
}

// One session taken through its whole life in order: a request before initialize gets -32002,
// while a second initialize, and a request after shutdown, get -32600.
TEST(Lifecycle, RequestsBeforeInitializeAreRefusedAndShutdownThenExitEndsWithZero)
{
    // Declared before the client, so it is destroyed after it: the server's working directory is
    // this project's root.
    SampleProject project;
    LspClient client(project.root);
    EXPECT_EQ(error_code_of(client.request("workspace/symbol", {{"query", ""}})), -32002);
    // A notification has no id and so gets no answer, even when it comes too early. An answer sent
    // all the same would be kept by a later request() and fail the last check.
    client.notify("textDocument/didOpen", {{"textDocument", {{"uri", "file:///x"}, {"text", ""}}}});
    json init = client.initialize(project.root);
    EXPECT_TRUE(init["result"]["capabilities"]["definitionProvider"].get<bool>());
    EXPECT_EQ(error_code_of(client.request("initialize", {{"capabilities", json::object()}})), -32600);
    EXPECT_TRUE(client.request("shutdown", nullptr)["result"].is_null());
    EXPECT_EQ(error_code_of(client.request("workspace/symbol", {{"query", ""}})), -32600);
    client.notify("exit", nullptr);
    EXPECT_EQ(client.wait_for_exit(), 0);
    // Holds what request() passed over while it waited for its own responses. The streamed part
    // runs only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(client.received().empty()) << client.received().front().dump();
}

// One way to end the server and the exit status it must give. Since wait_for_exit gives -1 for a
// signal or a timeout, neither can pass for the expected 0 or 1.
struct EndCase {
    const char* what;
    bool shut_down;  // shutdown asked for first
    bool by_exit;    // the exit notification; otherwise the end of input
    int status;
};

// The four combinations of the two flags. The status follows shut_down alone: 0 with it and 1
// without, whichever way the end comes.
const EndCase end_cases[] = {
    {"exit after shutdown", true, true, 0},
    {"exit without shutdown", false, true, 1},
    {"end of input after shutdown", true, false, 0},
    {"end of input without shutdown", false, false, 1},
};

// The server ends on the exit notification or at the end of its input,
// with 0 only when shutdown came first.
TEST(Lifecycle, EndsWithZeroOnlyAfterShutdown)
{
    // Each case ends its server, so each needs a new one.
    for (const EndCase& c : end_cases) {
        SampleProject project;
        LspClient client(project.root);
        client.initialize(project.root);
        // request() waits for the response, so the server has handled the shutdown before the exit
        // or the end of input reaches it.
        if (c.shut_down) client.request("shutdown", nullptr);
        if (c.by_exit) client.notify("exit", nullptr);
        else client.close_input();
        EXPECT_EQ(client.wait_for_exit(), c.status) << c.what;
    }
}

// An unknown request must be answered, with -32601, even when its name begins with "$/", because
// the client waits on its id. Unknown notifications are passed over in silence.
TEST(Lifecycle, UnknownRequestsNotificationsAndCancelling)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root);
    EXPECT_EQ(error_code_of(client.request("textDocument/rename", json::object())), -32601);
    EXPECT_EQ(error_code_of(client.request("$/somethingNew", json::object())), -32601);
    client.notify("textDocument/somethingNew", json::object());
    // request() returns only once it has its response, so no request is pending here and the
    // cancel has nothing to act on.
    client.notify("$/cancelRequest", {{"id", 1}});
    client.notify("$/setTrace", {{"value", "off"}});
    // Besides showing that the server still works, this request collects stray answers: one sent
    // for the notifications above would arrive before this response and be kept in received().
    json answer = client.request("workspace/symbol", {{"query", "AddItem"}});
    EXPECT_EQ(answer["result"].size(), 1u);
    EXPECT_TRUE(client.received().empty()) << client.received().front().dump();
}

// Bytes sent as they stand, and the one error they must bring. The id stays null unless the
// message carried a usable one, as 7 and 8 in the cases below; an id that is an object is answered
// with null.
struct BadInput {
    const char* what;
    std::string bytes;
    int code;  // the error the server answers with; 0 for none
    json id = nullptr;  // the id of that answer
};

// Only the header, with the size given as text, so that the caller decides what follows it.
std::string big_content_length(const std::string& body_size)
{
    return "Content-Length: " + body_size + "\r\n\r\n";
}

// After each bad input the server must find the start of the next message by itself. In the case
// without Content-Length the "{}" left over stands directly before the next header, yet it may
// bring no second error and may not spoil the request that follows.
TEST(BadInput, EachIsAnsweredOrSkippedAndTheServerGoesOn)
{
    // The brackets are never closed, so this is a parse error at any depth. A parser that calls
    // itself for each level could use up its stack before it came to the missing end.
    std::string deep(100000, '[');
    // -32700 stands for bytes that cannot be framed or parsed, -32600 for valid JSON that is no
    // request. 67108865 is 64 * 1024 * 1024 + 1, one byte over the limit, and the body is really
    // sent, so the server has to get past it. In the last case -32600 shows that the LF header was
    // accepted: the body "{}" was read and refused only for having no method.
    const BadInput cases[] = {
        {"a body that is no JSON", framed("{\"jsonrpc\": \"2.0\", \"id\": 1, "), -32700},
        {"bytes that are no UTF-8", framed("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"\xff\xfe\"}"), -32700},
        {"a header without Content-Length", "Content-Type: text/plain\r\n\r\n{}", -32700},
        {"a negative Content-Length", "Content-Length: -5\r\n\r\n", -32700},
        {"a Content-Length that is no number", "Content-Length: twelve\r\n\r\n", -32700},
        {"a Content-Length beyond any size", "Content-Length: 99999999999999999999999\r\n\r\n", -32700},
        {"two Content-Lengths", "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", -32700},
        {"a header line that is no header", "hello world\r\n\r\n", -32700},
        {"a header line of 100000 bytes", std::string(100000, 'x') + "\r\n\r\n", -32700},
        {"stray line ends between messages", "\r\n\r\n\n", 0},
        {"a message over 64 MiB", big_content_length("67108865") + std::string(67108865, ' '), -32700},
        {"JSON nested 100000 deep", framed(deep), -32700},
        {"an array", framed("[1, 2]"), -32600},
        {"a number", framed("42"), -32600},
        {"a string", framed("\"initialize\""), -32600},
        {"null", framed("null"), -32600},
        {"an object without method or result", framed("{\"jsonrpc\":\"2.0\",\"id\":7}"), -32600, 7},
        {"an id that is an object", framed("{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}"), -32600},
        {"a method that is a number", framed("{\"jsonrpc\":\"2.0\",\"id\":8,\"method\":5}"), -32600, 8},
        {"a response to nothing", framed("{\"jsonrpc\":\"2.0\",\"id\":99,\"result\":null}"), 0},
        {"a notification of a number method", framed("{\"jsonrpc\":\"2.0\",\"method\":5}"), 0},
        {"LF line ends in the header", "Content-Length: 2\n\n{}", -32600},
    };
    // One server takes the cases in turn, so harm done by one of them shows in those after it.
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root);
    for (const BadInput& c : cases) {
        client.send_raw(c.bytes);
        json answer = client.request("workspace/symbol", {{"query", "AddItem"}});
        // Stops the test here, because once the good request fails the later cases would tell
        // nothing.
        ASSERT_TRUE(answer.contains("result")) << c.what << ": " << answer.dump();
        EXPECT_EQ(answer["result"].size(), 1u) << c.what;
        if (c.code == 0) {
            EXPECT_TRUE(client.received().empty()) << c.what << ": " << client.received().front().dump();
        } else {
            // Exactly one error: a second one for the same input fails as surely as none. It also
            // guards the front() calls below.
            ASSERT_EQ(client.received().size(), 1u) << c.what;
            EXPECT_EQ(client.received().front()["error"]["code"], c.code) << c.what;
            EXPECT_EQ(client.received().front()["id"], c.id) << c.what;
        }
        // request() adds to this list, so without clearing it the next case would count this one's
        // error too.
        client.received().clear();
    }
}

// Requests whose JSON is sound but whose parameters are not get -32602. The positions try a
// string, a negative number, a fraction and 4294967296, which is 2^32 and would become a valid 0
// if cut to 32 bits.
TEST(BadInput, ParametersOfTheWrongShape)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root);
    std::string uri = file_uri(project.file("stock.prg"));
    const std::pair<const char*, json> cases[] = {
        {"textDocument/definition", json::object()},
        {"textDocument/definition", json::array({1, 2})},
        {"textDocument/definition", "text"},
        {"textDocument/definition", {{"textDocument", {{"uri", 5}}}, {"position", {{"line", 0}, {"character", 0}}}}},
        {"textDocument/definition", {{"textDocument", {{"uri", uri}}}}},
        {"textDocument/definition", {{"textDocument", {{"uri", uri}}}, {"position", {{"line", "3"}, {"character", 0}}}}},
        {"textDocument/definition", {{"textDocument", {{"uri", uri}}}, {"position", {{"line", -1}, {"character", 0}}}}},
        {"textDocument/definition",
         {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 0}, {"character", 4294967296}}}}},
        {"textDocument/definition", {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 0.5}, {"character", 0}}}}},
        {"textDocument/hover", {{"textDocument", uri}, {"position", {{"line", 0}, {"character", 0}}}}},
        {"textDocument/completion", {{"textDocument", {{"uri", uri}}}, {"position", nullptr}}},
        {"textDocument/documentSymbol", {{"textDocument", nullptr}}},
        {"workspace/symbol", {{"query", 12}}},
        {"workspace/symbol", json::object()},
    };
    for (const auto& [method, params] : cases) {
        json answer = client.request(method, params);
        EXPECT_EQ(error_code_of(answer), -32602) << method << " " << params.dump();
    }
    // Notifications of the wrong shape get no answer and change nothing.
    client.notify("textDocument/didOpen", {{"textDocument", 5}});
    // This names stock.prg, the file the definition below must still be found in, so a change
    // wrongly applied could show there.
    client.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}}}, {"contentChanges", "x"}});
    client.notify("workspace/didChangeWatchedFiles", {{"changes", {{"uri", 5}}}});
    client.notify("textDocument/didSave", json::array());
    json answer = client.request("textDocument/definition", project.position_of("stock.prg", "additem"));
    EXPECT_EQ(landings(project, answer), std::vector<std::string>{"stock.prg:9"});
    EXPECT_TRUE(client.received().empty()) << client.received().front().dump();
}

// These numbers are valid as parameters, so the answer is an empty result and not -32602. They lie
// past the end of a line, past the last line, and at the largest 32-bit int, where adding one to
// reach a 1-based line would overflow.
TEST(BadInput, PositionsBeyondTheTextGiveNothing)
{
    SampleProject project;
    LspClient client(project.root);
    client.initialize(project.root);
    for (auto [line, character] : {std::pair{0, 100000}, std::pair{100000, 0}, std::pair{2147483647, 2147483647}}) {
        json answer = client.request("textDocument/definition", at_position(project.file("stock.prg"), line, character));
        EXPECT_EQ(answer["result"], json::array()) << line << ":" << character;
    }
}

// The folder's space and '#' and the file's two-byte UTF-8 letter have to survive both ways:
// decoded from the request's URI, and escaped again in the answer exactly as file_uri does it.
TEST(Uris, EscapesAreDecodedAndOtherSchemesGiveNothing)
{
    TempDir temp;
    std::string folder = temp.path + "/my project #1";
    std::filesystem::create_directory(folder);
    write_file(folder + "/caf\xc3\xa9.prg", "FUNCTION Brew\nreturn 1\n");
    write_file(folder + "/call.prg", "? Brew()\n");
    ASSERT_TRUE(run_tool_in(folder));
    LspClient client(folder);
    client.initialize(folder);
    // In "? Brew()" character 3 is the 'r', inside the name.
    json answer = client.request("textDocument/definition", at_position(folder + "/call.prg", 0, 3));
    ASSERT_EQ(answer["result"].size(), 1u) << answer.dump();
    EXPECT_EQ(answer["result"][0]["uri"], file_uri(folder + "/caf\xc3\xa9.prg"));
    // Among these are other schemes, another host, an escape that is not hexadecimal, a path that
    // is not absolute, and %00, which decodes to a NUL that would cut a C string short at
    // "/tmp/a".
    const char* uris[] = {"untitled:Untitled-1", "http://example.com/call.prg", "file://otherhost/call.prg",
                          "file:///my%zzproject/call.prg", "file:///tmp/a%00b.prg", "file:relative.prg", ""};
    for (const char* uri : uris) {
        json params = {{"textDocument", {{"uri", uri}}}, {"position", {{"line", 0}, {"character", 3}}}};
        EXPECT_EQ(client.request("textDocument/definition", params)["result"], json::array()) << uri;
        EXPECT_TRUE(client.request("textDocument/hover", params)["result"].is_null()) << uri;
    }
}

// Tags files that are no tags files: the server reads what records it can
// and never fails.
TEST(BadTagsFiles, BinaryHugeAndForeignFiles)
{
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::string binary(200000, '\0');
    // No Ctrl-Z, which would end the file where it stands.
    for (char& byte : binary) byte = static_cast<char>(random() % 0x1a);
    // Every third byte is drawn from 0x1b to 0xff (0x1b + 0xe4 at most), which again leaves out
    // 0x1a. The bytes between them stay below 0x1a, so tabs and line ends are frequent.
    for (size_t i = 0; i < binary.size(); i += 3) binary[i] = static_cast<char>(0x1b + random() % 0xe5);
    std::string long_pattern(2000000, 'x');
    const std::pair<const char*, std::string> cases[] = {
        {"random bytes", binary},
        {"random bytes before a record", binary + "\nBrew\tcafe.prg\tFUNCTION[ \\t]@Brew\n"},
        {"a line of 2 MB", "Brew\tcafe.prg\t" + long_pattern + "\r\n"},
        {"headers of another tool", "!_TAG_FILE_FORMAT\t2\t/x/\nBrew\tcafe.prg\tFUNCTION[ \\t]@Brew\r\n"},
        {"blank and broken lines", "\r\n\n\tno name\nBrew\n  \t \t\nBrew\tcafe.prg\tFUNCTION[ \\t]@Brew\r\n"},
        {"a Ctrl-Z before garbage", "Brew\tcafe.prg\tFUNCTION[ \\t]@Brew\r\n\x1a" + binary},
    };
    for (const auto& [what, tags] : cases) {
        TempDir temp;
        write_file(temp.file("cafe.prg"), "* the brew\nFUNCTION Brew\n");
        write_file(temp.file("call.prg"), "? Brew()\n");
        write_file(temp.file("tags"), tags);
        LspClient client(temp.path);
        client.initialize(temp.path);
        json answer = client.request("textDocument/definition", at_position(temp.file("call.prg"), 0, 3));
        ASSERT_TRUE(answer["result"].is_array()) << what << answer.dump();
        for (const json& location : answer["result"])
            EXPECT_EQ(location["range"]["start"]["line"], 1) << what;
        // Compared as std::string, since two const char* would compare addresses. Random bytes
        // alone promise no record, so only there the number of locations is left open.
        bool has_record = std::string(what) != "random bytes";
        if (has_record) {
            EXPECT_EQ(answer["result"].size(), 1u) << what;
        }
        json symbols = client.request("workspace/symbol", {{"query", ""}});
        EXPECT_TRUE(symbols["result"].is_array()) << what;
        EXPECT_EQ(client.request("shutdown", nullptr)["result"], nullptr) << what;
    }
}

// Records of no shape the tool writes, with patterns of thousands of '?',
// over a file of long lines: each pattern may begin anywhere in a line, and
// the answer still comes (within the client's time limit) and is right.
TEST(BadTagsFiles, PatternsOfThousandsOfAnyCharacter)
{
    // A line of 4000 characters has 1001 places where 3000 characters fit. Trying each in full
    // would take about 3 million steps a line, and 900 million over the 300 lines for a single
    // record.
    TempDir temp;
    std::string any(3000, '?');
    std::string source;
    for (int line = 0; line < 300; ++line) {
        if (line == 100) source += std::string(10, 'a') + " N1 " + std::string(3986, 'a') + "\n";
        else if (line == 249) source += std::string(2999, 'c') + "x" + std::string(1000, 'c') + "\n";  // too soon
        else if (line == 250) source += std::string(3500, 'b') + "x" + std::string(499, 'b') + "\n";
        else source += std::string(4000, 'a') + "\n";
    }
    write_file(temp.file("long.c"), source);
    write_file(temp.file("tags"), "N0\tlong.c\t" + any + "[ \\t]@x\n"      // fits line 250
                                  "N1\tlong.c\t" + any + "[ \\t]@y\n"      // fits no line: the name's line
                                  "N2\tlong.c\t[ \\t]@" + any + "x\n");  // fits line 250
    LspClient client(temp.path);
    client.initialize(temp.path);
    json symbols = client.request("workspace/symbol", {{"query", "N"}});
    ASSERT_TRUE(symbols.contains("result")) << symbols.dump();
    std::map<std::string, int> lines;
    for (const json& symbol : symbols["result"])
        lines[symbol["name"]] = symbol["location"]["range"]["start"]["line"];
    // Comparing the whole map also catches a name that is missing or one too many. The lines are
    // 0-based, as the loop above counts them.
    EXPECT_EQ(lines, (std::map<std::string, int>{{"N0", 250}, {"N1", 100}, {"N2", 250}}));
}

TEST(BadTagsFiles, ASourceFileThatIsBinaryOrMissing)
{
    TempDir temp;
    std::string binary(100000, '\0');
    // As 251 is prime and does not divide 7919, each run of 251 bytes holds every value from 0 to
    // 250 once, NUL, line ends and Ctrl-Z among them. Neighbouring bytes differ by 138 modulo 251,
    // so "Brew" cannot occur by chance.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7919 % 251);
    write_file(temp.file("bin.prg"), binary);
    write_file(temp.file("call.prg"), "? Brew() + Gone()\n");
    write_file(temp.file("tags"), "Brew\tbin.prg\tFUNCTION[ \\t]@Brew\nGone\tgone.prg\tFUNCTION[ \\t]@Gone\n");
    LspClient client(temp.path);
    client.initialize(temp.path);
    for (int character : {3, 12}) {
        json answer = client.request("textDocument/definition", at_position(temp.file("call.prg"), 0, character));
        ASSERT_EQ(answer["result"].size(), 1u) << answer.dump();
        EXPECT_EQ(answer["result"][0]["range"]["start"]["line"], 0);
    }
    // Only the presence of a result is asked for, whatever it holds: hover over a binary source
    // must not end in an error.
    EXPECT_TRUE(client.request("textDocument/hover", at_position(temp.file("call.prg"), 0, 3)).contains("result"));
}

}  // namespace
