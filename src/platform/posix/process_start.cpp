// The process's start on POSIX: the arguments are the bytes given.
#include "platform/process_start.h"

#include <csignal>
#include <cstdlib>

void prepare_process()
{
    signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> program_arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> environment_value(const char* name)
{
    const char* value = getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}
