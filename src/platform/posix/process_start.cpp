// The process's start on POSIX: the arguments are the bytes given.
#include "platform/process_start.h"

#include <csignal>

void prepare_process()
{
    signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> program_arguments(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}
