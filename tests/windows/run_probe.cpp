// A Windows program for the server to start after a save, in the place of
// the POSIX shell scripts of the server's tests under Wine: it does the
// steps its arguments name, in order.
//
// Usage: run_probe STEP...   where each STEP is one argument:
//   print:TEXT         TEXT and a line feed on standard output
//   append:FILE:TEXT   TEXT and a line feed added to the end of FILE
//   sleep:MS           a pause of MS milliseconds
//   cwd                the current folder (as Windows names it, "Z:\tmp\..."
//                      under Wine) and a line feed
//   exit:N             the end, with exit status N (0 after the last step)
//   hold_lock:FOLDER   the folder's lock taken, as a run of the tool takes
//                      it, and held to the end (status 4 when it is busy)
//   wait_for:FILE      a wait until FILE exists
//   input              "input: N bytes" for what standard input holds to
//                      its end, then "terminal" when the input is a
//                      console or the program has a console window, else
//                      "no terminal"
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

#include "platform/dir_lock.h"
#include "platform/win/wide_names.h"

namespace {

// The text after "name:" when step begins with it.
bool step_is(const std::string& step, const char* name, std::string& rest)
{
    std::string lead = std::string(name) + ":";
    if (step.compare(0, lead.size(), lead) != 0) return false;
    rest = step.substr(lead.size());
    return true;
}

bool append_line(const std::string& file_and_text)
{
    size_t colon = file_and_text.rfind(':');
    if (colon == std::string::npos) return false;
    FILE* file = _wfopen(wide_text(file_and_text.substr(0, colon).c_str()).c_str(), L"ab");
    if (!file) return false;
    fprintf(file, "%s\n", file_and_text.substr(colon + 1).c_str());
    return fclose(file) == 0;
}

bool exists(const std::string& file)
{
    return GetFileAttributesW(wide_text(file.c_str()).c_str()) != INVALID_FILE_ATTRIBUTES;
}

long long input_bytes()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char chunk[4096];
    DWORD n = 0;
    long long total = 0;
    while (ReadFile(input, chunk, sizeof chunk, &n, nullptr) && n > 0) total += n;
    return total;
}

bool on_a_terminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) || GetConsoleWindow() != nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Line feeds as a POSIX script prints them.
    _setmode(_fileno(stdout), _O_BINARY);
    for (int i = 1; i < argc; ++i) {
        std::string step = utf8_text(argv[i]);
        std::string rest;
        if (step_is(step, "print", rest)) {
            printf("%s\n", rest.c_str());
        } else if (step_is(step, "append", rest)) {
            if (!append_line(rest)) return 3;
        } else if (step_is(step, "sleep", rest)) {
            fflush(stdout);
            Sleep(static_cast<DWORD>(atoi(rest.c_str())));
        } else if (step == "cwd") {
            wchar_t folder[MAX_PATH];
            if (!GetCurrentDirectoryW(MAX_PATH, folder)) return 3;
            printf("%s\n", utf8_text(folder).c_str());
        } else if (step_is(step, "hold_lock", rest)) {
            static DirLock lock;
            if (dir_lock_try(lock, rest.c_str()) != DirLockResult::held) return 4;
        } else if (step_is(step, "wait_for", rest)) {
            fflush(stdout);
            while (!exists(rest)) Sleep(10);
        } else if (step == "input") {
            printf("input: %lld bytes\n%s\n", input_bytes(), on_a_terminal() ? "terminal" : "no terminal");
        } else if (step_is(step, "exit", rest)) {
            fflush(stdout);
            return atoi(rest.c_str());
        } else {
            fprintf(stderr, "run_probe: no such step: %s\n", step.c_str());
            return 2;
        }
    }
    return 0;
}
