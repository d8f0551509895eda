// Code pages on Windows, whose C library has no iconv: the system's own
// tables, by the code page's number.  "cp437", "cp850", "cp1252" and the
// like name theirs, "latin1" ISO 8859-1 (28591).
#include "platform/code_page.h"

#include <windows.h>

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

// The number of the code page a user names, 0 for none known.
UINT code_page_number(std::string_view name)
{
    std::string lower;
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "latin1" || lower == "latin-1" || lower == "iso8859-1" || lower == "iso-8859-1") return 28591;
    if (lower.size() < 3 || lower.compare(0, 2, "cp") != 0) return 0;
    UINT number = 0;
    for (size_t i = 2; i < lower.size(); ++i) {
        if (lower[i] < '0' || lower[i] > '9' || number > 100000) return 0;
        number = number * 10 + static_cast<UINT>(lower[i] - '0');
    }
    return IsValidCodePage(number) ? number : 0;
}

void append_utf8(std::string& out, const wchar_t* wide, int length)
{
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    size_t at = out.size();
    out.resize(at + static_cast<size_t>(bytes));
    WideCharToMultiByte(CP_UTF8, 0, wide, length, out.data() + at, bytes, nullptr, nullptr);
}

}  // namespace

struct CodePage::Converter {
    UINT number;
};

std::optional<CodePage> CodePage::open(std::string_view name)
{
    UINT number = name.empty() ? 0 : code_page_number(name);
    if (number == 0) return std::nullopt;
    return CodePage(std::string(name), std::make_shared<Converter>(Converter{number}));
}

// Byte by byte, so that a byte the code page gives no character becomes
// U+FFFD by itself (the code pages named are of one byte a character).
std::string CodePage::to_utf8(std::string_view bytes) const
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char byte : bytes) {
        wchar_t wide[2];
        int length = MultiByteToWideChar(converter_->number, MB_ERR_INVALID_CHARS, &byte, 1, wide, 2);
        if (length <= 0) out += replacement;
        else append_utf8(out, wide, length);
    }
    return out;
}
