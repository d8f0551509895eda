// The answers that find where a name is written: references over the
// whole project, and highlights in the current document.
#pragma once

#include "lsp/session.h"

json on_references(Session& session, const json& params);
json on_document_highlight(Session& session, const json& params);

// The extensions that the initialization option "extensions" maps to a
// language: {"EXT": "xbase" | "basic" | "assembler" | "c" | "cpp"}, the
// extension in any letter case, with or without its dot.  Other entries
// are passed over.
ExtensionLanguages extension_languages(const json& initialize_params);
