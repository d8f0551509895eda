// The answers that find where a name is written: references over the
// whole project, and highlights in the current document.
#pragma once

#include "lsp/session.h"

json on_references(Session& session, const json& params);
json on_document_highlight(Session& session, const json& params);

// The initialization options of the searches for names:
// "extensions": {"EXT": "xbase" | "basic" | "assembler" | "c" | "cpp"},
// the extension in any letter case, with or without its dot, maps more
// extensions to a language; "searchThreads": N (at least 1) is the most
// threads a reference search runs on, every processor without it.  Other
// entries are passed over.
void read_search_options(Session& session, const json& initialize_params);
