// Taking the client's initialize and answering what the server can do.
#include "lsp/initialize.h"

#include "lsp/lookups.h"
#include "lsp/workspace_folders.h"

namespace {

constexpr int message_type_warning = 2;

// The code page of text that is not UTF-8; an unknown one leaves the
// default, and the client is told.
void use_code_page(Session& session, const std::string& name)
{
    if (std::optional<TextDecoding> decoding = TextDecoding::named(name)) {
        session.tags.set_decoding(std::move(*decoding));
        return;
    }
    // The call is made before on_initialize returns its answer, which the protocol allows for
    // window/showMessage. The decoding is unchanged on this path, so the message names the one
    // still in use.
    notify(session, "window/showMessage",
           {{"type", message_type_warning},
            {"message", "bramblex-lsp: unknown encoding \"" + name + "\"; text that is not UTF-8 is read as " +
                            session.tags.decoding().name()}});
}

}  // namespace

json on_initialize(Session& session, const InitializeParams& params)
{
    session.folders = params.folders;
    session.client = params.client;
    session.client_process = params.process_id;
    session.run_tool_on_save = params.options.run_tool_on_save;
    // Program and args are replaced only when the client gave them; an args list given empty still
    // replaces the one held.
    if (params.options.program) session.tool.program = *params.options.program;
    if (params.options.args) session.tool.args = *params.options.args;
    session.search = params.options.search;
    if (params.options.encoding) use_code_page(session, *params.options.encoding);
    // Called for its effect alone: the tags files are looked up before the first request needs
    // them. It has to follow the folders, which tags_paths_for searches, and the encoding, so that
    // the chosen one is already set.
    current_tags(session, tags_paths_for(session, std::nullopt));
    // With change 1 the client sends whole texts, which the reader of DidChangeParams counts on:
    // it takes the last change and passes over one with a range. utf-16 matches the columns
    // word_at works in.
    json capabilities = {
        {"positionEncoding", "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", {{"includeText", false}}}}},
        {"definitionProvider", true},
        {"declarationProvider", true},
        {"workspaceSymbolProvider", {{"resolveProvider", true}}},
        {"documentSymbolProvider", true},
        {"completionProvider", {{"resolveProvider", false}}},
        {"hoverProvider", true},
        {"referencesProvider", {{"workDoneProgress", true}}},
        {"documentHighlightProvider", true},
        {"signatureHelpProvider", {{"triggerCharacters", {"(", ","}}}},
        {"workspace", workspace_folders_capability()},
    };
    return {{"capabilities", capabilities}, {"serverInfo", {{"name", "bramblex-lsp"}, {"version", "1"}}}};
}

void on_initialized(Session& session, const NoParams&)
{
    if (!session.client.watches_files) return;
    // The pattern ends in the value of tags_file_name, so the two have to change together.
    json watcher = {{"globPattern", "**/tags"}};
    json registration = {{"id", "bramblex-tags"},
                         {"method", "workspace/didChangeWatchedFiles"},
                         {"registerOptions", {{"watchers", json::array({watcher})}}}};
    session.send({{"jsonrpc", "2.0"},
                  {"id", session.next_request_id++},
                  {"method", "client/registerCapability"},
                  {"params", {{"registrations", json::array({registration})}}}});
}
