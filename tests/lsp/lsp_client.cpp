// The pipe client of the protocol tests.
#include "lsp_client.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process.h"

// The environment variable wins whenever it is set, even to an empty string.
std::string server_path()
{
    const char* path = getenv("BRAMBLEX_LSP");
    return path ? path : BRAMBLEX_LSP_DEFAULT;
}

// The length counts bytes, not characters: a body holding one "é" in UTF-8 counts two for it.
std::string framed(const std::string& body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string file_uri(const std::string& path)
{
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            // Room for '%', two digits and the closing null.
            char escape[4];
            snprintf(escape, sizeof escape, "%%%02X", c);
            uri += escape;
        }
    }
    return uri;
}

json at_position(const std::string& path, int line, int character)
{
    return {{"textDocument", {{"uri", file_uri(path)}}}, {"position", {{"line", line}, {"character", character}}}};
}

LspClient::LspClient(const std::string& cwd)
{
    // Writing to a server that has ended then fails with an error that send_raw handles, instead
    // of killing the test program. The setting holds for the whole process.
    signal(SIGPIPE, SIG_IGN);
    int in_pipe[2];
    int out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return;
    ProcessSpec spec;
    spec.program = server_path();
    spec.cwd = cwd;
    spec.env = clean_environment();
    pid_ = fork();
    if (pid_ == 0) {
        dup2(in_pipe[0], STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        exec_in_child(spec);
    }
    // The parent must drop its copies of the child's ends. While it held the write end of the
    // output pipe, read would never report end of file after the server exits.
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_server_ = in_pipe[1];
    from_server_ = out_pipe[0];
}

LspClient::~LspClient()
{
    if (to_server_ >= 0) close(to_server_);
    if (from_server_ >= 0) close(from_server_);
    // wait_for_exit sets pid_ to -1 once it has reaped the server, so an id the system may have
    // given to another process is not signalled.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void LspClient::send_raw(const std::string& bytes)
{
    // A pipe may take only part of a long message, so the rest is sent in further turns. A failure
    // returns silently and shows up later as a request without a response.
    size_t done = 0;
    while (done < bytes.size() && to_server_ >= 0) {
        ssize_t n = write(to_server_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void LspClient::send(const json& message)
{
    send_raw(framed(message.dump()));
}

void LspClient::notify(const std::string& method, const json& params)
{
    send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

json LspClient::request(const std::string& method, const json& params)
{
    int id = next_id();
    send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
    while (std::optional<json> message = receive()) {
        // A request from the server may carry the same id as ours, so a message with a method is
        // not taken for the response. Whatever else arrives meanwhile is kept in received_, in
        // order. Each receive has a time limit of its own, so every message that comes in starts
        // the wait afresh.
        if (message->contains("id") && (*message)["id"] == id && !message->contains("method")) return *message;
        received_.push_back(*message);
    }
    // Has no "result", so a caller's check for one fails on silence just as it does on an error.
    return {{"error", "no response to " + method}};
}

json LspClient::initialize(const std::string& folder, json capabilities, json options)
{
    // A null processId gives the server no process to watch.
    json params = {{"processId", nullptr}, {"rootUri", file_uri(folder)}, {"capabilities", capabilities}};
    if (!options.is_null()) params["initializationOptions"] = options;
    json response = request("initialize", params);
    notify("initialized", json::object());
    return response;
}

// Bytes past the returned frame stay in buffer_ for the next call. The buffer is searched before
// the time is checked, so a frame already held is returned even with a timeout of 0.
std::optional<std::string> LspClient::read_frame(int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        size_t header_end = buffer_.find("\r\n\r\n");
        if (header_end != std::string::npos) {
            size_t at = buffer_.find("Content-Length: ");
            // "Content-Length: " is 16 characters. For "Content-Length: 2", a blank line and "{}",
            // header_end is 17, the number is the one character at 16, and the frame takes 17 + 4
            // + 2 = 23 bytes.
            size_t length = std::stoul(buffer_.substr(at + 16, header_end - at - 16));
            if (buffer_.size() >= header_end + 4 + length) {
                std::string body = buffer_.substr(header_end + 4, length);
                buffer_.erase(0, header_end + 4 + length);
                return body;
            }
        }
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) return std::nullopt;
        pollfd wait{from_server_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, where the time left is worked out
        // anew and ends the loop once it is used up.
        if (poll(&wait, 1, left) <= 0) continue;
        char chunk[65536];
        ssize_t n = read(from_server_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the server closed its output. The caller gets the same empty result as for a
        // timeout.
        if (n <= 0) return std::nullopt;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

std::optional<json> LspClient::receive(int timeout_ms)
{
    std::optional<std::string> body = read_frame(timeout_ms);
    if (!body) return std::nullopt;
    return json::parse(*body);
}

void LspClient::close_input()
{
    if (to_server_ >= 0) close(to_server_);
    // Makes send_raw write nothing more and keeps the destructor from closing the same descriptor
    // twice.
    to_server_ = -1;
}

int LspClient::wait_for_exit(int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        // Looks without blocking, every 2 ms, so that the deadline can be kept.
        pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            pid_ = -1;
            // Death by a signal gives -1, the same as running out of time.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(2000);
    }
    return -1;
}
