// Checks of the plain-line skipper against the full line rules, shared by
// the unit tests and the scan's fuzz target: lines whose records show the
// state of a file's scan, and a scan that reads each stretch of lines the
// skipper takes in step with the full rules.
#pragma once

#include <string>

// Lines whose records show the state of the scan before them, with tags
// made unique by id: the comment state, a pending name, and the brace
// depth from -probe_ladder_steps to probe_ladder_steps - 1.  After them no
// comment is open, nothing is pending and the depth is what it was.
constexpr int probe_ladder_steps = 8;
std::string probe_lines(int id);

// Scans the file at path line by line as the scanner does, with the
// plain-line skipper on; at each line start the skipper walks the text
// buffered there from a copy of the scan's state, and the lines it takes
// are then read with the full rules instead.  Returns "" when for each
// stretch the full rules end where the skipper does, in its state, having
// written no record; otherwise what differs at the first stretch that does,
// its bytes as they are (and "cannot set up the scan" when the buffers or
// the file cannot be had).
// Needs a processor on which the skipper runs.
std::string first_stretch_apart(const char* path, bool c_parsing);
