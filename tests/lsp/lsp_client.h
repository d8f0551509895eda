// Drives the real bramblex-lsp over pipes, as an editor would: framed
// messages in, framed messages out, with a time limit on every wait.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

std::string server_path();

class LspClient {
public:
    // Starts the server in cwd.
    explicit LspClient(const std::string& cwd);
    ~LspClient();
    LspClient(const LspClient&) = delete;
    LspClient& operator=(const LspClient&) = delete;

    void send_raw(const std::string& bytes);
    void send(const json& message);
    void notify(const std::string& method, const json& params);
    // Sends a request and waits for its response; the messages that come
    // before it are kept in received().
    json request(const std::string& method, const json& params);
    // The next message, or nothing when none comes in time or the server
    // has closed its output.
    std::optional<json> receive(int timeout_ms = 10000);
    // Initializes with the folder as the workspace, and sends initialized.
    json initialize(const std::string& folder, json capabilities = json::object(),
                    json options = nullptr);
    void close_input();
    // Waits for the server to end: its exit status, or -1 for a signal or
    // when it does not end in time (it is then killed).
    int wait_for_exit(int timeout_ms = 10000);

    std::vector<json>& received() { return received_; }
    int next_id() { return next_id_++; }

private:
    std::optional<std::string> read_frame(int timeout_ms);
    int pid_ = -1;
    int to_server_ = -1;
    int from_server_ = -1;
    std::string buffer_;
    std::vector<json> received_;
    int next_id_ = 1;
};

// A framed message with this body.
std::string framed(const std::string& body);

std::string file_uri(const std::string& path);

// A textDocument/position parameter object.
json at_position(const std::string& path, int line, int character);
