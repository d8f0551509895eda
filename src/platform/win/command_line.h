// A Windows command line made from a program and its arguments, so that
// the C library of the program started splits it back into the same words.
#pragma once

#include <string>
#include <vector>

// Each word goes as it is when it holds no blank and no quote, else in
// quotes with its quotes escaped (see command_line.cpp); all are UTF-8.
std::wstring windows_command_line(const std::string& program, const std::vector<std::string>& args);
