// Sends Ctrl-Break to a program at a point of its run, as a user presses
// it on the program's console.  A console delivers its control events by
// starting, in each process attached to it, a thread at the system's
// CtrlRoutine, which calls the handlers the process installed; this program
// does the same for the one program it starts.  (Under Wine the terminal
// has no key for Ctrl-Break and GenerateConsoleCtrlEvent fails.)
//
// Usage: ctrl_break_at TEXT PROGRAM [ARGUMENT...]
// Starts PROGRAM on this console, with this program's standard input and
// its standard output and error through a pipe, which is copied to this
// program's standard output as it comes.  Once the output holds TEXT, the
// program gets Ctrl-Break.  Exits with the program's exit status; 2 when
// it cannot be started or Ctrl-Break cannot be sent.
#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

#include "platform/win/command_line.h"
#include "platform/win/wide_names.h"

namespace {

// The system's dispatcher of console control events lies at the same
// address in every process (the system's libraries are loaded at one base
// for all of them).
bool send_ctrl_break(HANDLE process)
{
    auto* dispatcher = reinterpret_cast<LPTHREAD_START_ROUTINE>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CtrlRoutine")));
    HANDLE thread = dispatcher ? CreateRemoteThread(process, nullptr, 0, dispatcher,
                                                    reinterpret_cast<void*>(CTRL_BREAK_EVENT), 0, nullptr)
                               : nullptr;
    if (!thread) {
        fprintf(stderr, "ctrl_break_at: no Ctrl-Break sent (error %lu)\n", GetLastError());
        return false;
    }
    CloseHandle(thread);
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        fputs("usage: ctrl_break_at TEXT PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const std::string text = utf8_text(argv[1]);
    std::vector<std::string> args;
    for (int i = 3; i < argc; ++i) args.push_back(utf8_text(argv[i]));
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inheritable, 0)) return 2;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    std::wstring line = windows_command_line(utf8_text(argv[2]), args);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        fprintf(stderr, "ctrl_break_at: cannot start the program (error %lu)\n", GetLastError());
        return 2;
    }
    CloseHandle(write_end);
    CloseHandle(process.hThread);

    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::string seen;
    bool sent = false;
    bool failed = false;
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(read_end, chunk, sizeof chunk, &n, nullptr) && n > 0) {
        DWORD written = 0;
        WriteFile(out, chunk, n, &written, nullptr);
        seen.append(chunk, n);
        if (!sent && seen.find(text) != std::string::npos) {
            sent = true;
            if (!send_ctrl_break(process.hProcess)) failed = true;
        }
    }
    CloseHandle(read_end);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return failed ? 2 : static_cast<int>(status);
}
