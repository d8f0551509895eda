// What the server knows of its client and workspace between messages.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/tags_set.h"
#include "lsp/tool_runner.h"

using json = nlohmann::json;

// What the client said at initialize that it can do.  Anything it did not
// state it cannot.
struct ClientFeatures {
    bool watches_files = false;  // takes a file watcher by registration
    // Fills in a workspace symbol's range by workspaceSymbol/resolve.
    bool resolves_symbol_ranges = false;
    bool hover_markdown = false;  // shows markdown in a hover
};

// The server's options, from initializationOptions: {"runOnSave": true,
// "program": PATH, "args": [WORDS]}.  Anything else is passed over.
struct ServerOptions {
    bool run_tool_on_save = false;
    std::optional<std::string> program;
    std::optional<std::vector<std::string>> args;
};

struct Session {
    std::vector<std::string> folders;  // workspace folders, absolute and normal
    TagsSet tags;
    OpenDocuments documents;
    ClientFeatures client;
    bool run_tool_on_save = false;
    bool tool_runs_allowed = true;      // off where no process may start
    ToolCommand tool;
    ToolRunner runner;
    int next_request_id = 1;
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
}  // namespace rpc_error

// A request's parameters that do not fit; answered with invalid_params.
struct BadParams {
    std::string what;
};

// Sends a notification to the client.
void notify(Session& session, const std::string& method, json params);
