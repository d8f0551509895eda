// Workspace symbols: the best matches of a query over the tags files, with
// the range of each name, or without it for a client that asks for the
// range of the one it picks by workspaceSymbol/resolve.
#pragma once

#include <string_view>
#include <vector>

#include "lsp/params.h"

// The most symbols one answer holds, the best-ranked ones.  A client asks
// again as the query grows, so a longer list only costs time: finding
// each name's range reads its source file.
constexpr size_t most_workspace_symbols = 100;

// The answer to workspace/symbol over these tags files (read and current).
json workspace_symbols(Session& session, const std::vector<TagsFile*>& files, std::string_view query);

// The answer to workspaceSymbol/resolve: the symbol as given, its location
// with the range of its name.  The record is found by the data of the
// answer that listed it; when its tags file has been read again since, by
// its name and source file; when it is gone, the range is the start of the
// file.
json resolve_workspace_symbol(Session& session, const std::vector<TagsFile*>& files,
                             const SymbolResolveParams& symbol);
