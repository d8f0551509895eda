// Takes each frame from the reader, checks it is a proper JSON-RPC
// message, keeps the order of the server's life (initialize, requests,
// shutdown, exit) and hands requests and notifications to their handlers.
#pragma once

#include <functional>
#include <string_view>

#include "lsp/framing.h"
#include "lsp/params.h"

// JSON nested deeper than this is refused before it is parsed.
constexpr int deepest_json = 512;
// True when the text nests arrays and objects deeper than deepest_json;
// brackets inside strings do not count.
bool nests_too_deep(std::string_view text);

// A handler as the dispatcher's tables hold it: it reads the parameters
// into the structure its method takes, then answers from that.  A bad
// parameter comes out as BadParams, for the one InvalidParams answer.
using RequestHandler = std::function<json(Session&, const json&)>;
using NotificationHandler = std::function<void(Session&, const json&)>;

template <typename Params>
Params parsed_params(const json& raw)
{
    Params params;
    try {
        read_params(raw, params);
    } catch (const json::exception& error) {
        throw BadParams{error.what()};
    }
    return params;
}

template <typename Params>
RequestHandler request_handler(json (*handler)(Session&, const Params&))
{
    return [handler](Session& session, const json& raw) { return handler(session, parsed_params<Params>(raw)); };
}

template <typename Params>
NotificationHandler notification_handler(void (*handler)(Session&, const Params&))
{
    return [handler](Session& session, const json& raw) { handler(session, parsed_params<Params>(raw)); };
}

class Dispatcher {
public:
    explicit Dispatcher(Session& session) : session_(session) {}
    void on_frame(const Frame& frame);
    // True once "exit" came; then exit_status says how the server ends.
    bool finished() const { return finished_; }
    int exit_status() const { return exit_status_; }
    // The status when the input ends without "exit".
    int status_at_end_of_input() const { return phase_ == Phase::shut_down ? 0 : 1; }

private:
    enum class Phase { uninitialized, running, shut_down };
    void on_message(const json& message);
    void on_request(const json& id, const std::string& method, const json& params);
    void on_notification(const std::string& method, const json& params);
    void reply(const json& id, json result);
    void reply_error(const json& id, int code, const std::string& message);

    Session& session_;
    Phase phase_ = Phase::uninitialized;
    bool finished_ = false;
    int exit_status_ = 1;
};
