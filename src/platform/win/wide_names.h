// UTF-8 inside the tool, UTF-16 at the Windows system calls: file names,
// arguments and console text are converted where they cross.
#pragma once

#include <string>

// The UTF-16 form of UTF-8 text; bytes that are not UTF-8 become U+FFFD.
std::wstring wide_text(const char* text);

// The UTF-8 form of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string utf8_text(const wchar_t* text);

// The full path of a name as the system makes it (GetFullPathNameW): the
// current folder of its drive or of the process put in front, '/' turned
// into '\', "." and ".." parts resolved.  Empty when the system cannot.
std::wstring full_path(const std::wstring& name);

// The name a file call is given for a file name of the tool: its UTF-16
// form, or, when its full path is too long for the system's usual limit,
// that full path in the form without a limit (see long_path_form).  A name
// the usual form can hold goes to the system as it was written.
std::wstring system_name(const char* name);

// The form of a full path ("C:\src\lib", "\\server\share\src") that the
// file calls take up to 32767 characters long: "\\?\C:\src\lib",
// "\\?\UNC\server\share\src".  The system takes such a name as it is, so
// full must be what GetFullPathNameW gives: '\' only, no "." or ".." parts.
// A name already in a device form ("\\?\...", "\\.\...") stays as it is.
std::wstring long_path_form(const std::wstring& full);

// True when a name from system_name is longer than any name the file calls
// take (32767 characters): the tool fails it as a name too long, as POSIX
// does a path past its limit, whatever the system would say of it.
bool beyond_every_limit(const std::wstring& name);
