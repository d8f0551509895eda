// The notifications that keep the server's view current: documents the
// client opens, changes, closes and saves (a save may run the tool), and
// tags files that a watcher saw change.
#pragma once

#include "lsp/params.h"

void on_did_open(Session& session, const DidOpenParams& params);
void on_did_change(Session& session, const DidChangeParams& params);
void on_did_close(Session& session, const DocumentParams& params);
void on_did_save(Session& session, const DocumentParams& params);
void on_watched_files_changed(Session& session, const WatchedFilesParams& params);

// Reports a run of the tool to the client: its output as a log message,
// and a failed run as one message shown to the user.
void report_tool_run(Session& session, const ToolOutcome& outcome);
