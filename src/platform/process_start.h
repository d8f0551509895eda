// What the process is started with: its arguments, and standard streams
// that carry the tool's bytes unchanged.
#pragma once


// Readies the process for a run, first thing in main: a console that goes
// away must not stop a run halfway (SIGPIPE is ignored on POSIX), and the
// standard streams pass bytes through as they are (no line-end rules of the
// system's own on Windows, and a console shown UTF-8).
void prepare_process();

// The command line's arguments, program name first, as UTF-8: argv itself
// on POSIX; on Windows the system's own wide command line, converted (argc
// then counts its words), or argv when that cannot be had.  Nothing is
// allocated where argv serves, so that a run under a tight memory limit
// starts as before.
char** program_arguments(int& argc, char** argv);

// The value of an environment variable as UTF-8 (on Windows the system's
// wide environment, converted, kept to the end of the run); null when it
// is not set.
const char* environment_value(const char* name);
