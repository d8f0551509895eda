// Starting the tool with no terminal and no input, and reading its output.
#include "lsp/tool_runner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the child: a session of its own, so that no terminal is its
// controlling terminal; standard input from /dev/null; both output streams
// into the pipe; no other descriptor of the server; default signals.
[[noreturn]] void exec_tool(const ToolCommand& command, const std::string& folder, int output)
{
    setsid();
    for (int signal_number : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD}) signal(signal_number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int null_input = open("/dev/null", O_RDONLY);
    if (null_input < 0 || dup2(null_input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 ||
        dup2(output, STDERR_FILENO) < 0)
        _exit(126);
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
    if (chdir(folder.c_str()) != 0) {
        const char* message = "cannot enter the folder\n";
        ssize_t ignored = write(STDOUT_FILENO, message, strlen(message));
        (void)ignored;
        _exit(126);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const std::string& arg : command.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(command.program.c_str(), argv.data());
    const char* message = "cannot run the program\n";
    ssize_t ignored = write(STDOUT_FILENO, message, strlen(message));
    (void)ignored;
    _exit(127);
}

int wait_for(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// The server is ending.  A run still going on may wait a long time, for
// the folder's lock held by another run (a user's, at its question), so it
// is not waited for: it is left to finish alone and, once the server is
// gone, reaped by init.  It gets no signal, since an interrupt would take
// the tool's abort path and delete the tags file; the tool passes over
// output it can no longer write.  A run that has already ended is reaped
// here.
ToolRunner::~ToolRunner()
{
    if (output_fd_ >= 0) close(output_fd_);
    if (child_ > 0) waitpid(child_, nullptr, WNOHANG);
}

std::optional<ToolOutcome> ToolRunner::request(const ToolCommand& command, const std::string& folder)
{
    command_ = command;
    if (child_ > 0) {
        if (std::find(waiting_.begin(), waiting_.end(), folder) == waiting_.end()) waiting_.push_back(folder);
        return std::nullopt;
    }
    return start(folder);
}

std::optional<ToolOutcome> ToolRunner::start(const std::string& folder)
{
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return ToolOutcome{folder, {}, -1, std::string("no pipe: ") + strerror(errno)};
    pid_t child = fork();
    if (child < 0) {
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return ToolOutcome{folder, {}, -1, std::string("cannot start: ") + strerror(errno)};
    }
    if (child == 0) exec_tool(command_, folder, pipe_fds[1]);
    close(pipe_fds[1]);
    child_ = child;
    output_fd_ = pipe_fds[0];
    folder_ = folder;
    output_.clear();
    return std::nullopt;
}

std::optional<ToolOutcome> ToolRunner::on_output()
{
    if (output_fd_ < 0) return std::nullopt;
    char chunk[65536];
    ssize_t n = read(output_fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return std::nullopt;
    if (n > 0) {
        size_t room = longest_tool_output - std::min(longest_tool_output, output_.size());
        output_.append(chunk, std::min(room, static_cast<size_t>(n)));
        return std::nullopt;
    }
    close(output_fd_);
    output_fd_ = -1;
    int status = wait_for(child_);
    child_ = -1;
    return ToolOutcome{folder_, std::move(output_), status, {}};
}

std::optional<ToolOutcome> ToolRunner::start_waiting()
{
    if (child_ > 0 || waiting_.empty()) return std::nullopt;
    std::string folder = waiting_.front();
    waiting_.pop_front();
    return start(folder);
}
