// The command line of a program started on Windows.
#include "platform/win/command_line.h"

#include "platform/win/wide_names.h"

namespace {

// One argument as the C library of the child splits a command line: in
// quotes when it is empty or holds a blank or a quote; a quote is escaped
// by a backslash, and the backslashes right before a quote (or before the
// closing quote) are doubled.  So `a b\"c` goes as `"a b\\\"c"`.
void append_quoted(std::wstring& line, const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') backslashes = backslashes * 2 + 1;
        line.append(backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

}  // namespace

std::wstring windows_command_line(const std::string& program, const std::vector<std::string>& args)
{
    std::wstring line;
    append_quoted(line, wide_text(program.c_str()));
    for (const std::string& arg : args) {
        line += L' ';
        append_quoted(line, wide_text(arg.c_str()));
    }
    return line;
}
