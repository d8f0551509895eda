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

// Pieces of the answers that other files' answers share.
// The path of the document a request names; nothing for a URI that is no
// file's, which gets an empty answer rather than an error.
std::optional<std::string> document_path(const json& params);
// The client's text of an open document, else the file's.
std::string document_text(const Session& session, const std::string& path);
// The tags files that answer for a document (or for the workspace, with
// nothing), each read again if it changed.
std::vector<TagsFile*> tags_for(Session& session, const std::optional<std::string>& document);
// Every record for a name: exact letter case first, and when nothing
// matches so, any letter case.  Those of the current document come first;
// the order of the tags files holds among the rest.
std::vector<RecordRef> records_named(const std::vector<TagsFile*>& files, const std::string& name,
                                     const std::optional<std::string>& document);

// Reports a run of the tool to the client: its output as a log message,
// and a failed run as one message shown to the user.
void report_tool_run(Session& session, const ToolOutcome& outcome);

// The most records that completion returns.
constexpr size_t most_completions = 200;
