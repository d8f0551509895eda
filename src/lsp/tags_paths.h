// Which tags files answer for a document: those from its folder up to its
// workspace folder, nearest first, then those of the workspace folders.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lsp/tags_set.h"

// The tags files for a document, each once: one in every folder from the
// document's own up to the innermost workspace folder that holds it,
// nearest first, as a search of "./tags" upwards finds them; then those of
// the workspace folders in order.  A document outside every folder adds
// the one in its own folder only.  Without a document (a workspace-wide
// request), the workspace folders' files come first, then those found for
// the open documents, so that per-folder tags files of the documents the
// user works in are searched too.
std::vector<std::string> tags_paths_nearest_first(const std::vector<std::string>& folders,
                                        const std::optional<std::string>& document, const OpenDocuments& open);
