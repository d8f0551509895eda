// The start of a session: initialize, which takes what the client tells of
// itself and the workspace and answers the server's capabilities, and
// initialized, after which the server may ask things of the client.
#pragma once

#include "lsp/params.h"

json on_initialize(Session& session, const InitializeParams& params);
void on_initialized(Session& session, const NoParams& params);
