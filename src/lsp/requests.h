// The handlers of the requests and notifications the server answers.
#pragma once

#include "lsp/session.h"

json on_initialize(Session& session, const json& params);
void on_initialized(Session& session, const json& params);
void on_did_open(Session& session, const json& params);
void on_did_change(Session& session, const json& params);
void on_did_close(Session& session, const json& params);
void on_did_save(Session& session, const json& params);
void on_watched_files_changed(Session& session, const json& params);
json on_definition(Session& session, const json& params);
json on_workspace_symbol(Session& session, const json& params);
json on_workspace_symbol_resolve(Session& session, const json& params);
json on_document_symbol(Session& session, const json& params);
json on_completion(Session& session, const json& params);
json on_hover(Session& session, const json& params);

// Reports a run of the tool to the client: its output as a log message,
// and a failed run as one message shown to the user.
void report_tool_run(Session& session, const ToolOutcome& outcome);

// The most records that completion returns.
constexpr size_t most_completions = 200;
