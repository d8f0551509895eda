// The process's start on Windows: binary standard streams, a console shown
// UTF-8, and the arguments from the wide command line.
#include "platform/process_start.h"

#include <cstdlib>
#include <cstring>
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

namespace {

// A copy of text in memory of its own, kept to the end of the run; null
// when there is no memory for it.
char* kept_copy(const std::string& text)
{
    char* copy = static_cast<char*>(malloc(text.size() + 1));
    if (copy) memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

char** program_arguments(int& argc, char** argv)
{
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!words) return argv;
    auto** arguments = static_cast<char**>(calloc(static_cast<size_t>(count) + 1, sizeof(char*)));
    bool whole = arguments != nullptr;
    for (int i = 0; whole && i < count; ++i) whole = (arguments[i] = kept_copy(utf8_text(words[i]))) != nullptr;
    LocalFree(words);
    if (!whole) return argv;
    argc = count;
    return arguments;
}

const char* environment_value(const char* name)
{
    const wchar_t* value = _wgetenv(wide_text(name).c_str());
    return value ? kept_copy(utf8_text(value)) : nullptr;
}
