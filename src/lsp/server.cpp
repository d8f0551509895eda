// Waits on the client's input and on a running tool's output, and writes
// every message the server sends.
#include "lsp/server.h"

#include <cerrno>

#include "lsp/dispatch.h"
#include "lsp/documents.h"
#include "platform/descriptor_io.h"
#include "platform/input_wait.h"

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
    MessageReader reader;
    char chunk[65536];
    for (;;) {
        int waits[2] = {input_fd, session.runner.output_fd()};
        int ready = wait_for_input(waits, waits[1] >= 0 ? 2 : 1);
        if (ready < 0) return 1;
        if (ready & 2) {
            std::optional<ToolOutcome> outcome = session.runner.on_output();
            if (outcome) report_all(session, std::move(outcome));
        }
        if (!(ready & 1)) continue;
        ptrdiff_t n = descriptor_read(input_fd, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return dispatcher.status_at_end_of_input();
        reader.feed(std::string_view(chunk, static_cast<size_t>(n)));
        while (std::optional<Frame> frame = reader.next()) {
            dispatcher.on_frame(*frame);
            if (dispatcher.finished()) return dispatcher.exit_status();
        }
        if (output_broken) return 1;
    }
}
