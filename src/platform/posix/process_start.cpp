// The process's start on POSIX: the arguments are the bytes given.
#include "platform/process_start.h"

#include <csignal>
#include <cstdlib>

void prepare_process()
{
    signal(SIGPIPE, SIG_IGN);
}

char** program_arguments(int&, char** argv)
{
    return argv;
}

const char* environment_value(const char* name)
{
    return getenv(name);
}
