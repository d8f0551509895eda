// A Windows program run under Wine on a real console: a terminal of tmux,
// on which Wine's console shows the program's output and turns the keys
// typed into the console's key events.
#pragma once

#include <string>
#include <vector>

class ConsoleSession {
public:
    // A tmux server of the session's own (its socket in a fresh folder),
    // whose one window runs command, a program and its arguments, in
    // folder.  The window stays after the program ends, so that its exit
    // status and last screen can be read.
    ConsoleSession(const std::string& folder, const std::vector<std::string>& command);
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    bool started() const { return started_; }
    // Waits until the screen shows text; false after timeout_ms.
    bool wait_for(const std::string& text, int timeout_ms);
    // Presses the keys named as tmux names them ("y", "F5", "C-c"); with
    // literally, types the text as it is instead.
    void press(const std::string& key, bool literally = false);
    // Waits for the program's end and returns its exit status, -1 when it
    // does not end within timeout_ms (128 and the signal when one ends it).
    int wait_for_end(int timeout_ms);
    // What the window shows, from the first line of its history to the
    // last line that is not blank, each line without its trailing blanks.
    std::string screen();

private:
    std::string tmux(const std::vector<std::string>& args, int* status = nullptr);

    std::string home_;
    std::string socket_;
    std::string status_file_;
    bool started_ = false;
};

// The screen that text written from the top left of an empty window makes:
// a carriage return goes back to the line's start, a line feed to the next
// line's start, and a character overwrites what was there.
std::string screen_of(const std::string& text);
