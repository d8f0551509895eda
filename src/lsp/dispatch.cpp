// Routing of messages to handlers, with the protocol's error answers.
#include "lsp/dispatch.h"

#include <map>

#include "lsp/completion.h"
#include "lsp/documents.h"
#include "lsp/initialize.h"
#include "lsp/references.h"
#include "lsp/requests.h"
#include "lsp/signature_help.h"
#include "lsp/workspace_folders.h"

namespace {

// Only gives the null result; on_request moves the phase to shut_down once this has returned.
json on_shutdown(Session&, const NoParams&)
{
    return nullptr;
}

void ignore_notification(Session&, const NoParams&) {}

// Every method by name, each handler with the structure its parameters are
// read into.
const std::map<std::string, RequestHandler, std::less<>> request_handlers = {
    {"initialize", request_handler(on_initialize)},
    {"textDocument/definition", request_handler(on_definition)},
    {"textDocument/declaration", request_handler(on_definition)},
    {"textDocument/documentSymbol", request_handler(on_document_symbol)},
    {"textDocument/completion", request_handler(on_completion)},
    {"textDocument/hover", request_handler(on_hover)},
    {"textDocument/references", request_handler(on_references)},
    {"textDocument/documentHighlight", request_handler(on_document_highlight)},
    {"textDocument/signatureHelp", request_handler(on_signature_help)},
    {"workspace/symbol", request_handler(on_workspace_symbol)},
    {"workspaceSymbol/resolve", request_handler(on_workspace_symbol_resolve)},
    {"shutdown", request_handler(on_shutdown)},
};

// A method missing from this table is dropped without an answer. "exit" is not listed because
// on_notification acts on it before the lookup.
const std::map<std::string, NotificationHandler, std::less<>> notification_handlers = {
    {"initialized", notification_handler(on_initialized)},
    {"textDocument/didOpen", notification_handler(on_did_open)},
    {"textDocument/didChange", notification_handler(on_did_change)},
    {"textDocument/didClose", notification_handler(on_did_close)},
    {"textDocument/didSave", notification_handler(on_did_save)},
    {"workspace/didChangeWatchedFiles", notification_handler(on_watched_files_changed)},
    {"workspace/didChangeWorkspaceFolders", notification_handler(on_workspace_folders_changed)},
    // A cancel is seen as the input is read, by the request it names.
    {"$/cancelRequest", notification_handler(ignore_notification)},
};

// Null, fractions such as 1.5, booleans, arrays and objects are all refused.
bool is_valid_id(const json& id)
{
    return id.is_string() || id.is_number_integer();
}

}  // namespace

// One pass over the raw bytes, keeping only the depth and whether it is inside a string. Whether
// brackets pair up is not checked here; the parse that follows in on_frame decides that.
bool nests_too_deep(std::string_view text)
{
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    for (char c : text) {
        if (in_string) {
            // The character after a backslash is passed over whatever it is, so \" does not end
            // the string, while in \\" the quote does.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Counts before comparing: the 512th open bracket still passes, the 513th ends the
            // scan.
            if (++depth > deepest_json) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Turns a frame into a JSON value or an error answer. The errors sent from here carry a null id,
// because no id has been read yet. After "exit" further frames are dropped unanswered.
void Dispatcher::on_frame(const Frame& frame)
{
    if (finished_) return;
    switch (frame.kind) {
    case FrameKind::bad_header:
        reply_error(nullptr, rpc_error::parse_error, "bad message header");
        return;
    case FrameKind::too_large:
        reply_error(nullptr, rpc_error::parse_error, "message too large");
        return;
    case FrameKind::message:
        break;
    }
    // Has to come before the parse, which would otherwise build the deep value first.
    if (nests_too_deep(frame.body)) {
        reply_error(nullptr, rpc_error::parse_error, "message nested too deep");
        return;
    }
    // The false turns exceptions off: bad text yields a discarded value, tested next, instead of a
    // throw that nothing in this function catches.
    json message = json::parse(frame.body, nullptr, false);
    if (message.is_discarded()) {
        reply_error(nullptr, rpc_error::parse_error, "message is no JSON");
        return;
    }
    on_message(message);
}

// The presence of an id is what tells a request from a notification. The id is checked before the
// method's type, so that later errors can send it back.
void Dispatcher::on_message(const json& message)
{
    if (!message.is_object()) {
        reply_error(nullptr, rpc_error::invalid_request, "message is no object");
        return;
    }
    auto id = message.find("id");
    auto method = message.find("method");
    if (method == message.end()) {
        // A response to a request of the server's (a registration) needs
        // no answer.
        if (id != message.end() && (message.contains("result") || message.contains("error"))) return;
        // Sends the id back only if it is a valid one; a missing or malformed id is answered with
        // null.
        reply_error(id != message.end() && is_valid_id(*id) ? *id : json(nullptr), rpc_error::invalid_request,
                    "message has no method");
        return;
    }
    // An id that is present but null ends here with an error; it does not make the message a
    // notification.
    if (id != message.end() && !is_valid_id(*id)) {
        reply_error(nullptr, rpc_error::invalid_request, "id is neither a string nor an integer");
        return;
    }
    if (!method->is_string()) {
        // Without an id there is nobody to answer, so the message is dropped.
        if (id != message.end()) reply_error(*id, rpc_error::invalid_request, "method is no string");
        return;
    }
    auto params_at = message.find("params");
    // Parameters left out become an empty object, so handlers are given a JSON value either way.
    json params = params_at == message.end() ? json::object() : *params_at;
    if (id != message.end()) on_request(*id, method->get<std::string>(), params);
    else on_notification(method->get<std::string>(), params);
}

// Sends one answer on each path, a result or an error. The phase is tested before the lookup, so
// before initialize even an unknown method gets server_not_initialized and not method_not_found.
void Dispatcher::on_request(const json& id, const std::string& method, const json& params)
{
    if (phase_ == Phase::uninitialized && method != "initialize") {
        reply_error(id, rpc_error::server_not_initialized, "the server is not initialized");
        return;
    }
    if (phase_ == Phase::shut_down) {
        reply_error(id, rpc_error::invalid_request, "the server is shut down");
        return;
    }
    auto handler = request_handlers.find(method);
    if (handler == request_handlers.end()) {
        reply_error(id, rpc_error::method_not_found, "unknown method " + method);
        return;
    }
    // Only the running phase can get here with a second initialize, as shut_down has already
    // returned above.
    if (method == "initialize" && phase_ != Phase::uninitialized) {
        reply_error(id, rpc_error::invalid_request, "initialize came twice");
        return;
    }
    try {
        // Set before the call because the handler receives just the session and the parameters,
        // not the id.
        session_.request_id = id;
        json result = handler->second(session_, params);
        // The phase moves only after the handler returns. An initialize that throws, for example
        // on bad parameters, leaves the server uninitialized, and the client may send it again.
        if (method == "initialize") phase_ = Phase::running;
        if (method == "shutdown") phase_ = Phase::shut_down;
        reply(id, std::move(result));
    } catch (const RequestCancelled&) {
        reply_error(id, rpc_error::request_cancelled, "the request was cancelled");
    } catch (const BadParams& bad) {
        reply_error(id, rpc_error::invalid_params, bad.what);
    } catch (const std::exception& error) {
        // A failed request ends in an error answer and leaves the phase as it was, so the next
        // message is handled normally.
        reply_error(id, rpc_error::internal_error, error.what());
    }
}

// "exit" is taken first, in every phase, so that a client can end the server even before
// initialize. The status is 0 only when shutdown was answered before it, otherwise 1.
void Dispatcher::on_notification(const std::string& method, const json& params)
{
    if (method == "exit") {
        finished_ = true;
        exit_status_ = phase_ == Phase::shut_down ? 0 : 1;
        return;
    }
    // Drops what comes before initialize has succeeded or after shutdown, so handlers run only on
    // an initialized session.
    if (phase_ != Phase::running) return;
    auto handler = notification_handlers.find(method);
    if (handler == notification_handlers.end()) return;
    try {
        handler->second(session_, params);
    } catch (const BadParams&) {
        // A notification gets no answer, not even an error.
    } catch (const std::exception&) {
    }
}

// The result member is written even when it is null, as for shutdown, because JSON-RPC requires it
// in a successful answer.
void Dispatcher::reply(const json& id, json result)
{
    session_.send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

// The id is null when the request could not be told from the message; otherwise it is the
// request's own, which lets the client match the error to it.
void Dispatcher::reply_error(const json& id, int code, const std::string& message)
{
    session_.send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}
