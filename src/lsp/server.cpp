// Waits on the client's input and on a running tool's output, and writes
// every message the server sends.
#include "lsp/server.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

#include "lsp/dispatch.h"
#include "lsp/documents.h"
#include "lsp/incoming.h"
#include "platform/input_ready.h"

namespace {

// False when the client is gone (a closed pipe) or the write failed.
bool write_all(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

void report_all(Session& session, std::optional<ToolOutcome> outcome)
{
    while (outcome) {
        report_tool_run(session, *outcome);
        outcome = session.runner.start_waiting();
    }
}

}  // namespace

int run_server(int input_fd, int output_fd)
{
    // A client that closes its end makes writes fail instead of ending the
    // server by a signal.
    signal(SIGPIPE, SIG_IGN);
    bool output_broken = false;
    Session session;
    session.send = [&](const json& message) {
        if (output_broken) return;
        std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
        output_broken = !write_all(output_fd, frame_message(body));
    };
    Dispatcher dispatcher(session);
    Incoming incoming;
    char chunk[65536];
    // Reads up to a chunk of the input into the messages held; false at
    // its end or on an error.
    auto read_input = [&] {
        ssize_t n = read(input_fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        if (n <= 0) return false;
        incoming.feed(std::string_view(chunk, static_cast<size_t>(n)));
        return true;
    };
    // A long answer asks between pieces of its work; what it reads is
    // held for the dispatcher, in order.
    session.request_cancelled = [&] {
        while (input_ready(input_fd))
            if (!read_input()) break;
        return incoming.cancelled(session.request_id);
    };
    session.client_answered = [&](const json& id) { return incoming.answered(id); };
    for (;;) {
        // Messages read while an answer was being worked out come first.
        while (std::optional<Frame> frame = incoming.next()) {
            dispatcher.on_frame(*frame);
            if (dispatcher.finished()) return dispatcher.exit_status();
        }
        if (output_broken) return 1;
        pollfd waits[2] = {{input_fd, POLLIN, 0}, {session.runner.output_fd(), POLLIN, 0}};
        int count = waits[1].fd >= 0 ? 2 : 1;
        if (poll(waits, count, -1) < 0) {
            if (errno == EINTR) continue;
            return 1;
        }
        if (count == 2 && waits[1].revents != 0) {
            std::optional<ToolOutcome> outcome = session.runner.on_output();
            if (outcome) report_all(session, std::move(outcome));
        }
        if (waits[0].revents == 0) continue;
        if (!read_input()) return dispatcher.status_at_end_of_input();
    }
}
