// Conversions between UTF-8 and UTF-16 by the system's own tables.
#include "platform/win/wide_names.h"

#include <cstring>
#include <cwchar>
#include <windows.h>

std::wstring wide_text(const char* text)
{
    int length = static_cast<int>(strlen(text));
    if (length == 0) return {};
    int wide_length = MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0);
    std::wstring wide(static_cast<size_t>(wide_length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, length, wide.data(), wide_length);
    return wide;
}

std::string utf8_text(const wchar_t* text)
{
    int length = static_cast<int>(wcslen(text));
    if (length == 0) return {};
    int utf8_length = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(utf8_length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), utf8_length, nullptr, nullptr);
    return utf8;
}
