// Child-process runner for the end-to-end tests.
#include "process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sched.h>
#include <unistd.h>

// Runs a program in a child process and returns its output and how it ended. run_process sets up a
// pipe or pseudo-terminal and forks; the child goes through exec_in_child, while the parent reads
// in collect until end of output or the deadline, then reaps the child and drains what is left.
// The remaining functions prepare the environment and program path that a caller puts in its
// ProcessSpec.
extern char** environ;

namespace {

// The pointers refer into strings, which must stay alive and unchanged while they are used. The
// null at the end is the terminator execve needs.
std::vector<char*> c_strings(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Repeats after short writes and interrupts. Any other failure ends it silently, as when the
// reader has gone.
void write_all(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void collect(const ProcessSpec& spec, int pid, int out_fd, int key_fd, ProcessResult& result)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(spec.timeout_ms);
    // Starts out true when there is nothing to type, so key_fd is used only for a pty with input
    // bytes.
    bool typed = spec.input != InputKind::pty || spec.input_bytes.empty();
    bool watching = static_cast<bool>(spec.on_output);
    for (;;) {
        // An empty type_after is found in any output, so the bytes are then typed on the first
        // pass.
        if (!typed && result.output.find(spec.type_after) != std::string::npos) {
            write_all(key_fd, spec.input_bytes);
            typed = true;
        }
        if (watching && spec.on_output(pid, result.output)) watching = false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            result.timed_out = true;
            // Only the kill happens here; run_process still waits for the child and records the
            // signal.
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{out_fd, POLLIN, 0};
        // Waiting at most 20 ms lets on_output and the deadline be checked again even while the
        // child prints nothing.
        int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, 20)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;
        char buf[65536];
        ssize_t n = read(out_fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // EOF (pipe) or EIO (pty closed)
        result.output.append(buf, static_cast<size_t>(n));
    }
}

}  // namespace

// Each step that fails before the program runs has its own exit code: 126 for the directory, 125
// for a limit, 124 for the processor and 127 for execve. _exit skips the exit handlers and stream
// buffers copied from the test runner.
[[noreturn]] void exec_in_child(const ProcessSpec& spec)
{
    // The tool starts with the signal dispositions and mask of a fresh
    // process, whatever the test runner set for itself.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ}) signal(signal_number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Must follow the reset above, which would undo it. An ignored signal stays ignored across
    // execve.
    if (spec.ignore_sigxfsz) signal(SIGXFSZ, SIG_IGN);
    // Only the three standard streams reach the tool, so that descriptor
    // limits mean the same under every test runner.
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
    if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) _exit(126);
    for (const ResourceLimit& limit : spec.limits) {
        // Soft and hard limit get the same value, so an unprivileged program cannot raise its own
        // limit again.
        rlimit value{limit.value, limit.value};
        if (setrlimit(limit.resource, &value) != 0) _exit(125);
    }
    if (spec.one_processor) {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) != 0) _exit(124);
        // Takes the first processor this process is allowed to use, since 0 may not be among them:
        // with 2 and 3 allowed, it picks 2.
        int first = 0;
        while (first < CPU_SETSIZE && !CPU_ISSET(first, &set)) ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(124);
    }
    std::vector<std::string> argv_strings{spec.program};
    argv_strings.insert(argv_strings.end(), spec.args.begin(), spec.args.end());
    std::vector<std::string> env_strings = spec.env;
    std::vector<char*> argv = c_strings(argv_strings);
    std::vector<char*> envp = c_strings(env_strings);
    execve(spec.program.c_str(), argv.data(), envp.data());
    _exit(127);
}

ProcessResult run_process(const ProcessSpec& spec)
{
    ProcessResult result;
    int out_pipe[2] = {-1, -1};
    int in_pipe[2] = {-1, -1};
    int pty_master = -1;
    pid_t pid;
    if (spec.input == InputKind::pty) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 200;
        // forkpty has already made the terminal the child's stdin, stdout and stderr, so the child
        // can go straight to exec_in_child.
        pid = forkpty(&pty_master, nullptr, nullptr, &size);
        if (pid == 0) exec_in_child(spec);
    } else {
        if (pipe(out_pipe) != 0) return result;
        bool input_pipe = spec.input == InputKind::pipe || spec.input == InputKind::open_pipe;
        if (input_pipe && pipe(in_pipe) != 0) return result;
        pid = fork();
        if (pid == 0) {
            dup2(out_pipe[1], STDOUT_FILENO);
            close(out_pipe[0]);
            close(out_pipe[1]);
            if (input_pipe) {
                dup2(in_pipe[0], STDIN_FILENO);
                close(in_pipe[0]);
                close(in_pipe[1]);
            } else {
                close(STDIN_FILENO);
            }
            exec_in_child(spec);
        }
        // While the parent held this write end open, reading would never reach end of file.
        close(out_pipe[1]);
        if (spec.input == InputKind::pipe) {
            close(in_pipe[0]);
            // A child that ends without reading its input then makes the write fail with EPIPE
            // instead of killing the test runner. The setting stays in force for the whole
            // process.
            signal(SIGPIPE, SIG_IGN);
            write_all(in_pipe[1], spec.input_bytes);
            close(in_pipe[1]);
        }
        if (spec.input == InputKind::open_pipe) close(in_pipe[0]);
    }
    int out_fd = spec.input == InputKind::pty ? pty_master : out_pipe[0];
    collect(spec, pid, out_fd, pty_master, result);
    // Held open until collect returns, so the child waits on its input rather than seeing it end.
    if (spec.input == InputKind::open_pipe) close(in_pipe[1]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Whatever the child wrote just before it ended.
    for (;;) {
        pollfd p{out_fd, POLLIN, 0};
        // The zero timeout makes this take only what is already there, without blocking if some
        // other process still holds the output open.
        if (poll(&p, 1, 0) <= 0) break;
        char buf[65536];
        ssize_t n = read(out_fd, buf, sizeof buf);
        if (n <= 0) break;
        result.output.append(buf, static_cast<size_t>(n));
    }
    close(out_fd);
    // Only one of these two applies, so a child ended by a signal keeps the exit code of -1.
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.term_signal = WTERMSIG(status);
    return result;
}

std::vector<std::string> clean_environment()
{
    std::vector<std::string> env;
    // The comparison includes the equals sign, so variables such as BRAMBLEX_TOOL are kept.
    for (char** e = environ; *e; ++e)
        if (strncmp(*e, "BRAMBLEX=", 9) != 0) env.emplace_back(*e);
    return env;
}

std::string tool_path()
{
    const char* path = getenv("BRAMBLEX_TOOL");
    return path ? path : BRAMBLEX_TOOL_DEFAULT;
}

std::string seam_tool_path()
{
    const char* path = getenv("BRAMBLEX_SEAM_TOOL");
    return path ? path : BRAMBLEX_SEAM_TOOL_DEFAULT;
}

void with_io_seams(ProcessSpec& spec, const std::string& setting)
{
    spec.env.push_back(std::string("LD_PRELOAD=") + IO_SEAMS_LIBRARY);
    // AddressSanitizer otherwise stops a program at startup when a preloaded library comes before
    // its runtime.
    spec.env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    spec.env.push_back(setting);
}
