// The process's start on Windows: binary standard streams, a console shown
// UTF-8, and the arguments from the wide command line.
#include "platform/process_start.h"

#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include "platform/win/wide_names.h"

void prepare_process()
{
    for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    // A drive without a disc is a failed open, not a dialog box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

std::vector<std::string> program_arguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) arguments.push_back(utf8_text(words[i]));
    LocalFree(words);
    return arguments;
}

std::optional<std::string> environment_value(const char* name)
{
    const wchar_t* value = _wgetenv(wide_text(name).c_str());
    if (!value) return std::nullopt;
    return utf8_text(value);
}
