// A child program over fork and exec, its output into a pipe.
#include "platform/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void write_message(const char* message)
{
    ssize_t ignored = write(STDOUT_FILENO, message, strlen(message));
    (void)ignored;
}

// In the child: a session of its own, so that no terminal is its
// controlling terminal; standard input from /dev/null; both output streams
// into the pipe; no other descriptor of the parent; default signals.
[[noreturn]] void exec_child(const std::string& program, const std::vector<std::string>& args,
                             const std::string& folder, int output)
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
        write_message("cannot enter the folder\n");
        _exit(126);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    write_message("cannot run the program\n");
    _exit(127);
}

}  // namespace

bool child_start(ChildProcess& child, const std::string& program, const std::vector<std::string>& args,
                 const std::string& folder, std::string& failure)
{
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        failure = std::string("no pipe: ") + strerror(errno);
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        failure = std::string("cannot start: ") + strerror(errno);
        close(pipe_fds[0]);
        close(pipe_fds[1]);
        return false;
    }
    if (pid == 0) exec_child(program, args, folder, pipe_fds[1]);
    close(pipe_fds[1]);
    child.output_fd = pipe_fds[0];
    child.id = pid;
    return true;
}

int child_wait(ChildProcess& child)
{
    int status = 0;
    pid_t pid = static_cast<pid_t>(child.id);
    child.id = -1;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void child_leave(ChildProcess& child)
{
    // Once the parent is gone, init reaps a child that still runs.
    if (child.id > 0) waitpid(static_cast<pid_t>(child.id), nullptr, WNOHANG);
    child.id = -1;
}
