// Arbitrary bytes as what a client sends to the language server, cut into
// reads of varying size, after a proper initialize over a small project
// (by a client that resolves workspace symbols' ranges, or not):
// the reader and the dispatch must never crash, never hold more than a
// message's worth, and answer every request with one response.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (root.empty()) make_project();
    Session session;
    session.tool_runs_allowed = false;
    size_t sent = 0;
    session.send = [&](const json& message) {
        std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
        if (body.empty()) invariant_failed("an empty message", "");
        ++sent;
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
            dispatcher.on_frame(*frame);
            if (dispatcher.finished()) break;
        }
    }
    if (sent == 0) invariant_failed("initialize got no answer", visible(input.substr(0, 200)));
    return 0;
}
