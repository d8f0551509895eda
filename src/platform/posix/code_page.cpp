// Code pages by iconv of the C library.
#include "platform/code_page.h"

#include <cerrno>
#include <iconv.h>

namespace {

// The converter's name for the short names a user writes.
std::string converter_name(std::string_view name)
{
    std::string lower;
    for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "latin1" || lower == "latin-1" || lower == "iso8859-1") return "ISO-8859-1";
    if (lower.size() > 2 && lower.compare(0, 2, "cp") == 0) return "CP" + lower.substr(2);
    return std::string(name);
}

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// One iconv descriptor, closed with the last copy of the code page.  The
// server converts on one thread, so one descriptor serves every call.
struct CodePage::Converter {
    iconv_t descriptor;
    explicit Converter(iconv_t d) : descriptor(d) {}
    ~Converter() { iconv_close(descriptor); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
};

std::optional<CodePage> CodePage::open(std::string_view name)
{
    if (name.empty()) return std::nullopt;
    iconv_t descriptor = iconv_open("UTF-8", converter_name(name).c_str());
    if (descriptor == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    return CodePage(std::string(name), std::make_shared<Converter>(descriptor));
}

std::string CodePage::to_utf8(std::string_view bytes) const
{
    iconv_t descriptor = converter_->descriptor;
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    char* in = const_cast<char*>(bytes.data());  // iconv's type; it does not write there
    size_t in_left = bytes.size();
    char chunk[4096];
    while (in_left > 0) {
        char* at = chunk;
        size_t room = sizeof chunk;
        size_t done = iconv(descriptor, &in, &in_left, &at, &room);
        out.append(chunk, static_cast<size_t>(at - chunk));
        if (done != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) continue;  // the chunk is full: go on with another
        // EILSEQ, or EINVAL for a sequence cut at the end: one byte that is
        // no character.
        out += replacement;
        ++in;
        --in_left;
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}
