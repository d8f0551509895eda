// The parameters of the requests and notifications, read once when a
// message comes in, into the structures below.  The handlers take these and
// never look into the message's JSON; a parameter of the wrong shape is a
// BadParams thrown here, which the dispatcher answers with InvalidParams.
//
// To answer a new method: a structure for its parameters, a read_params
// overload that fills it, and a handler taking it, registered by name in the
// dispatcher's table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lsp/session.h"

// A document named by its URI; path is nothing for a URI that is no file's
// (such a document gets an empty answer rather than an error), and else is
// absolute and normal.
struct DocumentId {
    std::string uri;
    std::optional<std::string> path;
};

// A position in a document: 0-based line and UTF-16 column.
struct Position {
    uint32_t line = 0;
    uint32_t character = 0;
};

// Requests with only a document (documentSymbol) and the notifications
// didClose and didSave.
struct DocumentParams {
    DocumentId document;
};

// definition, declaration, hover, completion: a document and a position.
struct PositionParams {
    DocumentId document;
    Position position;
};

struct DidOpenParams {
    DocumentId document;
    std::string text;
};

// The server asks for whole texts; text is nothing when the last change is
// of a range, and the document is then read from its file.
struct DidChangeParams {
    DocumentId document;
    std::optional<std::string> text;
};

// The files named by didChangeWatchedFiles, as normal paths.
struct WatchedFilesParams {
    std::vector<std::string> paths;
};

struct WorkspaceSymbolParams {
    std::string query;
};

// A workspace symbol sent back for its range: the symbol whole, to be
// answered as it came, and what finds its record.
struct SymbolResolveParams {
    json symbol;
    std::string name;
    std::string path;  // of location.uri, normal
    // From the data the listing gave it, when that is whole.
    std::optional<uint64_t> generation;
    std::optional<uint64_t> record;
};

// Requests that take no parameters (shutdown).
struct NoParams {};

// What initialize tells of the client and asks of the server.
struct InitializeParams {
    // The process that started the server; the server ends when it is gone.
    std::optional<int64_t> process_id;
    std::vector<std::string> folders;  // absolute and normal, no trailing '/'
    ClientFeatures client;
    ServerOptions options;
};

void read_params(const json& params, NoParams& out);
void read_params(const json& params, DocumentParams& out);
void read_params(const json& params, PositionParams& out);
void read_params(const json& params, DidOpenParams& out);
void read_params(const json& params, DidChangeParams& out);
void read_params(const json& params, WatchedFilesParams& out);
void read_params(const json& params, WorkspaceSymbolParams& out);
void read_params(const json& params, SymbolResolveParams& out);
void read_params(const json& params, InitializeParams& out);

// Reading the members of a parameter object, for the read_params above and
// those of other handlers: BadParams when a member is missing, of the
// wrong type, or the object is none.
const json& member(const json& object, const char* key);
std::string string_member(const json& object, const char* key);
bool bool_member(const json& object, const char* key);
// A 0-based line or column: an integer from 0 to 2^31-1.
uint32_t position_member(const json& object, const char* key);
DocumentId document_member(const json& object, const char* key = "textDocument");
Position position_of(const json& position);

// The value at a path of object members, or nullptr when one of them is
// missing or no object: for the client's capabilities, where anything not
// stated is not offered.
const json* find_path(const json& object, std::initializer_list<const char*> keys);
