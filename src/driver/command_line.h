// The run's settings from the variable BRAMBLEX and the command line.
#pragma once

#include <vector>

// The file specs to scan, in order.  It grows as needed: every spec the
// user names is scanned.
struct SpecList {
    std::vector<const char*> specs;
};

// The seven file specs scanned when the user names none.
extern const char* const default_specs[7];

// Fills the list with the defaults.
void set_default_specs(SpecList& list);

// Prints "> BRAMBLEX" and the arguments after a first argument "-$", when at
// least one more follows.
void echo_command_line(int argc, char** argv);

// Reads BRAMBLEX and then the arguments into the list and the C/C++ switch,
// printing the variable's echo and the C/C++ message.
void parse_command_line(int argc, char** argv, SpecList& list);

// Applies an option word given without its leading '-' or '/'.
void handle_option(const char* word);
