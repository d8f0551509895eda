// Conversions between UTF-8 and UTF-16 by the system's own tables, and the
// names of long paths.
#include "platform/win/wide_names.h"

#include <cstring>
#include <cwchar>
#include <windows.h>

namespace {

// The longest path the usual form takes for every call: a directory's
// path must leave room for an 8.3 name in it (MAX_PATH less 12), a file's
// for its NUL.
constexpr size_t usual_path_limit = MAX_PATH - 12;

// The system counts the bytes of a name in 16 bits: 65535 bytes, 32767
// UTF-16 units.
constexpr size_t longest_name = 32767;

bool starts_with(const std::wstring& text, const wchar_t* start)
{
    return text.compare(0, wcslen(start), start) == 0;
}

bool is_device_form(const std::wstring& name)
{
    return starts_with(name, L"\\\\?\\") || starts_with(name, L"\\\\.\\");
}

// A name that resolving cannot make longer: a drive and its root
// ("C:\", "C:/") or a share ("\\server"), as against one that the current
// folder of a drive or of the process is put in front of.
bool is_rooted(const std::wstring& name)
{
    bool drive_root = name.size() >= 3 && name[1] == L':' && (name[2] == L'\\' || name[2] == L'/');
    bool share = name.size() >= 2 && (name[0] == L'\\' || name[0] == L'/') && (name[1] == L'\\' || name[1] == L'/');
    return drive_root || share;
}

}  // namespace

std::wstring full_path(const std::wstring& name)
{
    DWORD length = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (length == 0) return {};
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(name.c_str(), length, full.data(), nullptr);
    full.resize(length < full.size() ? length : 0);
    return full;
}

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

std::wstring long_path_form(const std::wstring& full)
{
    if (is_device_form(full)) return full;
    if (starts_with(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring system_name(const char* name)
{
    std::wstring wide = wide_text(name);
    if (is_device_form(wide) || (wide.size() < usual_path_limit && is_rooted(wide))) return wide;
    // A relative name is as long as the current folder makes it.
    std::wstring full = full_path(wide);
    if (full.size() < usual_path_limit) return wide;
    return long_path_form(full);
}

bool beyond_every_limit(const std::wstring& name)
{
    return name.size() > longest_name;
}
