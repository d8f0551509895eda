// Random source text for scans compared two ways.
#pragma once

#include <cstddef>
#include <random>
#include <string>

// lines lines of C, xBase, BASIC and assembler source mixed, with LF and
// CR LF line ends, sometimes a last line without its line end or text
// after a Ctrl-Z; definition names N0, N1, ... in order.
std::string random_source(std::mt19937& random, size_t lines);
