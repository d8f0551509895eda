// Entry point of the tool.
#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/clock.h"
#include "platform/process_start.h"
#include "scan/scan_workers.h"

int main(int argc, char** argv)
{
    ProgramStart started = clock_start();
    prepare_process();
    std::vector<std::string> arguments = program_arguments(argc, argv);
    std::vector<char*> words;
    for (std::string& argument : arguments) words.push_back(argument.data());
    words.push_back(nullptr);
    return run_bramblex(static_cast<int>(arguments.size()), words.data(), default_scan_workers(), started);
}
