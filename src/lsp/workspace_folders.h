// Workspace folders that the client adds and removes while the server runs.
#pragma once

#include "lsp/params.h"

// The folders of the event, as absolute, normal paths without a trailing
// '/'; a folder whose URI is no file's is passed over.
struct WorkspaceFoldersParams {
    std::vector<std::string> added;
    std::vector<std::string> removed;
};
void read_params(const json& params, WorkspaceFoldersParams& out);

// workspace/didChangeWorkspaceFolders: the folders removed are forgotten
// with what was listed of their tags files, the folders added are taken
// and their tags files read.
void on_workspace_folders_changed(Session& session, const WorkspaceFoldersParams& params);

// The capability that announces it.
json workspace_folders_capability();
