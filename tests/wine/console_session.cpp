// The console of a Windows program under Wine, on a terminal of tmux.
#include "console_session.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

#include "files.h"

namespace {

// The window is wide enough that no progress line wraps.
constexpr int columns = 200;
constexpr int rows = 50;

std::string shell_word(const std::string& word)
{
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string command_line(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + shell_word(word);
    return line;
}

void pause_briefly()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

ConsoleSession::ConsoleSession(const std::string& folder, const std::vector<std::string>& command)
{
    char home[] = "/tmp/bramblex-console-XXXXXX";
    if (!mkdtemp(home)) return;
    home_ = home;
    socket_ = home_ + "/socket";
    // The window outlives its program, and the whole of it is the screen.
    write_file(home_ + "/tmux.conf", "set -g remain-on-exit on\nset -g status off\nset -g history-limit 5000\n");
    // The program runs under a shell, as a user starts it from one: the
    // shell leads the terminal's session, survives the Ctrl-C that the
    // terminal sends to everything in its foreground, and writes down the
    // program's exit status.  (A Windows program that leads the session
    // itself now and then loses its exit status to Wine when Ctrl-C comes:
    // Wine's console, in the same foreground, gets the signal too.)
    status_file_ = home_ + "/status";
    std::vector<std::string> program{"sh", "-c", "trap : INT; \"$@\"; echo $? > " + shell_word(status_file_),
                                     "sh", "env", "-u", "BRAMBLEX"};
    program.insert(program.end(), command.begin(), command.end());
    int status = -1;
    tmux({"-f", home_ + "/tmux.conf", "new-session", "-d", "-s", "run", "-x", std::to_string(columns), "-y",
          std::to_string(rows), "-c", folder, "exec " + command_line(program)},
         &status);
    started_ = status == 0;
}

ConsoleSession::~ConsoleSession()
{
    if (home_.empty()) return;
    tmux({"kill-server"});
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::string ConsoleSession::tmux(const std::vector<std::string>& args, int* status)
{
    std::vector<std::string> words{"env", "-u", "TMUX", "tmux", "-S", socket_};
    words.insert(words.end(), args.begin(), args.end());
    std::string output;
    FILE* pipe = popen((command_line(words) + " 2>/dev/null").c_str(), "r");
    if (!pipe) return output;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    int ended = pclose(pipe);
    if (status) *status = WIFEXITED(ended) ? WEXITSTATUS(ended) : -1;
    return output;
}

bool ConsoleSession::wait_for(const std::string& text, int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (screen().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pause_briefly();
    }
    return true;
}

void ConsoleSession::press(const std::string& key, bool literally)
{
    if (literally)
        tmux({"send-keys", "-t", "run", "-l", key});
    else
        tmux({"send-keys", "-t", "run", key});
}

int ConsoleSession::wait_for_end(int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::string status = read_file(status_file_).value_or("");
        if (!status.empty() && status.back() == '\n') return atoi(status.c_str());
        if (std::chrono::steady_clock::now() > deadline) return -1;
        pause_briefly();
    }
}

std::string ConsoleSession::screen()
{
    std::string shown = tmux({"capture-pane", "-p", "-S", "-", "-E", "-", "-t", "run"});
    // Once the program has ended tmux says so on the line after its output.
    size_t dead = shown.rfind("\nPane is dead (");
    if (dead != std::string::npos) shown.erase(dead + 1);
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    return shown;
}

std::string screen_of(const std::string& text)
{
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (char c : text) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (line.size() <= column) line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    std::string shown;
    for (std::string& line : lines) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        shown += line + "\n";
    }
    while (!shown.empty() && shown.back() == '\n') shown.pop_back();
    return shown;
}
