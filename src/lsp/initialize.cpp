// Taking the client's initialize and answering what the server can do.
#include "lsp/initialize.h"

#include "lsp/lookups.h"

json on_initialize(Session& session, const InitializeParams& params)
{
    session.folders = params.folders;
    session.client = params.client;
    session.run_tool_on_save = params.options.run_tool_on_save;
    if (params.options.program) session.tool.program = *params.options.program;
    if (params.options.args) session.tool.args = *params.options.args;
    current_tags(session, tags_paths_for(session, std::nullopt));
    json capabilities = {
        {"positionEncoding", "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", {{"includeText", false}}}}},
        {"definitionProvider", true},
        {"declarationProvider", true},
        {"workspaceSymbolProvider", {{"resolveProvider", true}}},
        {"documentSymbolProvider", true},
        {"completionProvider", {{"resolveProvider", false}}},
        {"hoverProvider", true},
    };
    return {{"capabilities", capabilities}, {"serverInfo", {{"name", "bramblex-lsp"}, {"version", "1"}}}};
}

void on_initialized(Session& session, const NoParams&)
{
    if (!session.client.watches_files) return;
    json watcher = {{"globPattern", "**/tags"}};
    json registration = {{"id", "bramblex-tags"},
                         {"method", "workspace/didChangeWatchedFiles"},
                         {"registerOptions", {{"watchers", json::array({watcher})}}}};
    session.send({{"jsonrpc", "2.0"},
                  {"id", session.next_request_id++},
                  {"method", "client/registerCapability"},
                  {"params", {{"registrations", json::array({registration})}}}});
}
