// Takes each frame from the reader, checks it is a proper JSON-RPC
// message, keeps the order of the server's life (initialize, requests,
// shutdown, exit) and hands requests and notifications to their handlers.
#pragma once

#include <string_view>

#include "lsp/framing.h"
#include "lsp/session.h"

// JSON nested deeper than this is refused before it is parsed.
constexpr int deepest_json = 512;
// True when the text nests arrays and objects deeper than deepest_json;
// brackets inside strings do not count.
bool nests_too_deep(std::string_view text);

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
