// The run's settings from the variable BRAMBLEX and the command line.
#pragma once

#include <string>
#include <vector>

#include "scan/scan_context.h"

// The file specs to scan, in order.  It grows as needed: every spec the
// user names is scanned.
struct SpecList {
    std::vector<const char*> specs;
    bool holds_defaults = false;  // the first spec the user names empties it
    // The words of the variable BRAMBLEX, which specs may point into.
    std::vector<std::string> environment_words;
};

// The first line of the banner, and all that --version prints.
constexpr const char* version_line = "BRAMBLEX v2\n";

// What the command line asks for instead of a run.
enum class InfoRequest {
    none,
    usage,    // --help
    version,  // --version
};

// The first argument that asks for the usage text or the version: the
// option word "-help" or "-version" (so --help, --version) in any letter
// case.  Only the command line asks; in the variable they are unknown
// words.
InfoRequest information_asked(int argc, char** argv);

// Prints the usage text or the version line to standard output.
void print_information(InfoRequest request);

// The seven file specs scanned when the user names none.
extern const char* const default_specs[7];

// Fills the list with the defaults.
void set_default_specs(SpecList& list);

// Prints "> BRAMBLEX" and the arguments after a first argument "-$", when at
// least one more follows.
void echo_command_line(int argc, char** argv);

// Reads BRAMBLEX and then the arguments into the list and the C/C++ switch
// of the settings, printing the variable's echo and the C/C++ message.
void parse_command_line(int argc, char** argv, SpecList& list, ScanSettings& settings);
