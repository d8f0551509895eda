// Completion: the names that begin with the word before the cursor, each
// offered once with the files that define it, and an edit that replaces
// the whole word under the cursor with the name.
#pragma once

#include "lsp/params.h"

// The most names that completion returns.
constexpr size_t most_completions = 200;
// The most files a name's detail lists; the rest are counted.
constexpr size_t most_detail_files = 5;

json on_completion(Session& session, const PositionParams& params);
