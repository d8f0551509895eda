// The handlers of the requests that answer from the tags files.
#pragma once

#include "lsp/params.h"

json on_definition(Session& session, const PositionParams& params);
json on_workspace_symbol(Session& session, const WorkspaceSymbolParams& params);
json on_workspace_symbol_resolve(Session& session, const SymbolResolveParams& params);
json on_document_symbol(Session& session, const DocumentParams& params);
json on_hover(Session& session, const PositionParams& params);
