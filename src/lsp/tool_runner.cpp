// Starting the tool with no terminal and no input, and reading its output.
#include "lsp/tool_runner.h"

#include <algorithm>
#include <cerrno>

#include "platform/descriptor_io.h"

// The server is ending.  A run still going on may wait a long time, for
// the folder's lock held by another run (a user's, at its question), so it
// is not waited for: it is left to finish alone and, once the server is
// gone, reaped by the system.  It gets no signal, since an interrupt would
// take the tool's abort path and delete the tags file; the tool passes
// over output it can no longer write.  A run that has already ended is reaped
// here.
ToolRunner::~ToolRunner()
{
    if (child_.output_fd >= 0) descriptor_close(child_.output_fd);
    child_leave(child_);
}

std::optional<ToolOutcome> ToolRunner::request(const ToolCommand& command, const std::string& folder)
{
    command_ = command;
    if (child_.id != -1) {
        if (std::find(waiting_.begin(), waiting_.end(), folder) == waiting_.end()) waiting_.push_back(folder);
        return std::nullopt;
    }
    return start(folder);
}

std::optional<ToolOutcome> ToolRunner::start(const std::string& folder)
{
    std::string failure;
    if (!child_start(child_, command_.program, command_.args, folder, failure))
        return ToolOutcome{folder, {}, -1, failure};
    folder_ = folder;
    output_.clear();
    return std::nullopt;
}

std::optional<ToolOutcome> ToolRunner::on_output()
{
    if (child_.output_fd < 0) return std::nullopt;
    char chunk[65536];
    ptrdiff_t n = descriptor_read(child_.output_fd, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return std::nullopt;
    if (n > 0) {
        size_t room = longest_tool_output - std::min(longest_tool_output, output_.size());
        output_.append(chunk, std::min(room, static_cast<size_t>(n)));
        return std::nullopt;
    }
    descriptor_close(child_.output_fd);
    child_.output_fd = -1;
    int status = child_wait(child_);
    return ToolOutcome{folder_, std::move(output_), status, {}};
}

std::optional<ToolOutcome> ToolRunner::start_waiting()
{
    if (child_.id != -1 || waiting_.empty()) return std::nullopt;
    std::string folder = waiting_.front();
    waiting_.pop_front();
    return start(folder);
}
