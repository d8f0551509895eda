// Workspace folders that the client adds and removes while the server runs.
#pragma once

#include "lsp/session.h"

// workspace/didChangeWorkspaceFolders: the folders removed are forgotten
// with what was listed of their tags files, the folders added are taken
// and their tags files read.
void on_workspace_folders_changed(Session& session, const json& params);

// The capability that announces it.
json workspace_folders_capability();
