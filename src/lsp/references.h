// The answers that find where a name is written: references over the
// whole project, and highlights in the current document.
#pragma once

#include "lsp/params.h"

// references: a position, whether the definitions count, and the token of
// the client's progress (null without one).
struct ReferenceParams {
    DocumentId document;
    Position position;
    bool include_declaration = true;
    json work_done_token;
};
void read_params(const json& params, ReferenceParams& out);

json on_references(Session& session, const ReferenceParams& params);
json on_document_highlight(Session& session, const PositionParams& params);

