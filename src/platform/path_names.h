// File names as the language server keeps them: UTF-8, with '/' between
// the folders on every system (on Windows "C:/src/stock.prg", the drive
// letter in upper case), compared as the system compares them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The path in that form.  On Windows '\' becomes '/', a drive letter upper
// case, and the '/' that a file URI's path puts before a drive ("/c:/src")
// goes.  Elsewhere the path as it is.
std::string generic_path(std::string_view path);

// How many leading bytes of a path in that form are its root: 1 for "/",
// and on Windows 3 for "C:/" and the whole "//server/share/" of a network
// share; 0 for a relative path.
size_t path_root_length(std::string_view path);

// Whether two paths in that form name the same file as the system compares
// names: byte for byte on POSIX, without letter case on Windows.
bool path_names_equal(std::string_view a, std::string_view b);
