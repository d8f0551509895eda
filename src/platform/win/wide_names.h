// UTF-8 inside the tool, UTF-16 at the Windows system calls: file names,
// arguments and console text are converted where they cross.
#pragma once

#include <string>

// The UTF-16 form of UTF-8 text; bytes that are not UTF-8 become U+FFFD.
std::wstring wide_text(const char* text);

// The UTF-8 form of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string utf8_text(const wchar_t* text);
