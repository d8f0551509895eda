// Arbitrary bytes as what a client sends to the language server, cut into
// reads of varying size, after a proper initialize over a small project
// (by a client that resolves workspace symbols' ranges, or not):
// the reader and the dispatch must never crash, never hold more than a
// message's worth, and answer every request with exactly one response that
// carries its id (a frame that is no message, with one whose id is null).
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz_support.h"
#include "lsp/dispatch.h"
#include "lsp/framing.h"

namespace {

std::string root;

void make_project()
{
    enter_scratch_directory();
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) invariant_failed("no current directory", "");
    root = cwd;
    write_whole_file("main.prg", "PROCEDURE Main\r\n   AddItem( 1 )\r\nRETURN\r\nFUNCTION AddItem( n )\r\n");
    write_whole_file("tool.c", "int main(int argc, char *argv[])\n{\n}\n");
    write_whole_file("tags", "AddItem\tmain.prg\tFUNCTION[ \\t]@AddItem\r\nMain\tmain.prg\tPROCEDURE[ \\t]@Main\r\n"
                             "main\ttool.c\tint main(int argc, char ?argv?\?)\r\n");
}

// A client that announces nothing, or one that resolves the ranges of
// workspace symbols.
std::string initialize_message(bool resolving)
{
    std::string capabilities =
        resolving ? "{\"workspace\":{\"symbol\":{\"resolveSupport\":{\"properties\":[\"location.range\"]}}}}" : "{}";
    std::string body = "{\"jsonrpc\":\"2.0\",\"id\":0,\"method\":\"initialize\",\"params\":{\"rootUri\":\"file://" + root +
                       "\",\"capabilities\":" + capabilities + "}}";
    return frame_message(body);
}

// The id a frame's request must be answered with: its own for a request,
// null for a frame that is no message at all; nothing for a notification,
// a client's response or a message whose answer the id cannot tell.
struct Expected {
    bool answered;
    json id;
};

Expected expected_answer(const Frame& frame)
{
    if (frame.kind != FrameKind::message || nests_too_deep(frame.body)) return {true, nullptr};
    json message = json::parse(frame.body, nullptr, false);
    if (message.is_discarded()) return {true, nullptr};
    if (!message.is_object() || !message.contains("method") || !message["method"].is_string()) return {false, {}};
    auto id = message.find("id");
    if (id == message.end() || !(id->is_string() || id->is_number_integer())) return {false, {}};
    return {true, *id};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (root.empty()) make_project();
    Session session;
    session.tool_runs_allowed = false;
    size_t sent = 0;
    std::vector<json> responses;  // to the frame being dispatched
    session.send = [&](const json& message) {
        std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
        if (body.empty()) invariant_failed("an empty message", "");
        ++sent;
        if (!message.contains("method")) responses.push_back(message.value("id", json()));
    };
    Dispatcher dispatcher(session);
    MessageReader reader;
    // The first byte chooses the size of the reads, and one of its bits
    // the client.
    std::string input = initialize_message(size > 0 && (data[0] & 0x80) != 0);
    input.append(reinterpret_cast<const char*>(data), size);
    size_t chunk = size > 0 ? 1 + data[0] % 64 : 1;
    for (size_t at = 0; at < input.size() && !dispatcher.finished(); at += chunk) {
        reader.feed(std::string_view(input).substr(at, chunk));
        if (reader.pending() > largest_message + longest_header_line + chunk)
            invariant_failed("the reader holds too much", std::to_string(reader.pending()));
        while (std::optional<Frame> frame = reader.next()) {
            responses.clear();
            dispatcher.on_frame(*frame);
            if (responses.size() > 1) invariant_failed("two responses to one frame", visible(frame->body.substr(0, 200)));
            Expected expected = expected_answer(*frame);
            if (expected.answered && (responses.size() != 1 || responses[0] != expected.id))
                invariant_failed("a request without its one response", visible(frame->body.substr(0, 200)));
            if (dispatcher.finished()) break;
        }
    }
    if (sent == 0) invariant_failed("initialize got no answer", visible(input.substr(0, 200)));
    return 0;
}
