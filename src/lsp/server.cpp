// Waits on the client's input and on a running tool's output, and writes
// every message the server sends.
#include "lsp/server.h"

#include <cerrno>
#include <chrono>

#include "lsp/dispatch.h"
#include "lsp/documents.h"
#include "lsp/incoming.h"
#include "platform/descriptor_io.h"
#include "platform/input_ready.h"
#include "platform/input_wait.h"
#include "platform/process_watch.h"

namespace {

// False when the client is gone (a closed pipe) or the write failed.
bool write_all(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ptrdiff_t n = descriptor_write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// How often the server looks whether the client's process is still there.
constexpr std::chrono::milliseconds client_check_interval{1000};

// Looks at most once an interval whether the process that started the
// server is gone.
class ClientWatch {
public:
    bool client_gone(const Session& session)
    {
        if (!session.client_process) return false;
        auto now = std::chrono::steady_clock::now();
        if (now - last_check_ < client_check_interval) return false;
        last_check_ = now;
        return !process_exists(*session.client_process);
    }
    // The wait before the next look: none to make without a process.
    int poll_timeout_ms(const Session& session) const
    {
        return session.client_process ? static_cast<int>(client_check_interval.count()) : -1;
    }

private:
    std::chrono::steady_clock::time_point last_check_ = std::chrono::steady_clock::now();
};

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
    bool output_broken = false;
    Session session;
    session.send = [&](const json& message) {
        if (output_broken) return;
        std::string body = message.dump(-1, ' ', false, json::error_handler_t::replace);
        output_broken = !write_all(output_fd, frame_message(body));
    };
    Dispatcher dispatcher(session);
    Incoming incoming;
    ClientWatch watch;
    char chunk[65536];
    // Reads up to a chunk of the input into the messages held; false at
    // its end or on an error.
    auto read_input = [&] {
        ptrdiff_t n = descriptor_read(input_fd, chunk, sizeof chunk);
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
        int waits[2] = {input_fd, session.runner.output_fd()};
        int ready = wait_for_input(waits, waits[1] >= 0 ? 2 : 1, watch.poll_timeout_ms(session));
        // An editor that ended without closing the server's input (killed,
        // or its input held by another process) ends the server too.
        if (watch.client_gone(session)) return dispatcher.status_at_end_of_input();
        if (ready < 0) return 1;
        if (ready == 0) continue;
        if (ready & 2) {
            std::optional<ToolOutcome> outcome = session.runner.on_output();
            if (outcome) report_all(session, std::move(outcome));
        }
        if (!(ready & 1)) continue;
        if (!read_input()) return dispatcher.status_at_end_of_input();
    }
}
