// What the server knows of its client and workspace between messages.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/named_files.h"
#include "lsp/search_options.h"
#include "lsp/tags_set.h"
#include "lsp/tool_runner.h"

using json = nlohmann::json;

// What the client said at initialize that it can do.  Anything it did not
// state it cannot.
struct ClientFeatures {
    bool watches_files = false;  // takes a file watcher by registration
    // Fills in a workspace symbol's range by workspaceSymbol/resolve.
    bool resolves_symbol_ranges = false;
    bool hover_markdown = false;  // prefers markdown in a hover
    // Takes signature help's parameter labels as offsets into the label.
    bool signature_label_offsets = false;
    // Makes a progress token when the server asks (window.workDoneProgress).
    bool work_done_progress = false;
};

// The server's options, from initializationOptions: {"runOnSave": true,
// "program": PATH, "args": [WORDS], "encoding": CODE-PAGE}, and those of
// the searches for names (search_options.h).  Anything else is passed
// over.
struct ServerOptions {
    bool run_tool_on_save = false;
    std::optional<std::string> program;
    std::optional<std::vector<std::string>> args;
    std::optional<std::string> encoding;  // of text that is not UTF-8
    SearchOptions search;
};

struct Session {
    std::vector<std::string> folders;  // workspace folders, absolute and normal
    TagsSet tags;
    OpenDocuments documents;
    ClientFeatures client;
    // The process that started the server (initialize's processId); the
    // server ends when it is gone.
    std::optional<int64_t> client_process;
    bool run_tool_on_save = false;
    bool tool_runs_allowed = true;      // off where no process may start
    ToolCommand tool;
    ToolRunner runner;
    int next_request_id = 1;
    SearchOptions search;
    // The source files of each tags file, for searches over the project.
    NamedFilesCache named_files;
    // The id of the request being answered, set by the dispatcher.
    json request_id;
    // True once the client has cancelled the request being answered; it
    // looks at the input that has come meanwhile.  Set by the server loop.
    std::function<bool()> request_cancelled = [] { return false; };
    // True when the client has answered the server's request of this id,
    // by what request_cancelled last read.  Set by the server loop.
    std::function<bool(const json& id)> client_answered = [](const json&) { return false; };
    // Writes one message to the client.
    std::function<void(const json&)> send;
};

// Error codes of the protocol.
namespace rpc_error {
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int internal_error = -32603;
constexpr int server_not_initialized = -32002;
constexpr int request_cancelled = -32800;
}  // namespace rpc_error

// A request's parameters that do not fit; answered with invalid_params.
struct BadParams {
    std::string what;
};

// Thrown by a handler that stops because its request was cancelled.
struct RequestCancelled {};

// Sends a notification to the client.
void notify(Session& session, const std::string& method, json params);
