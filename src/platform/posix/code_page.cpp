// Code pages by iconv of the C library.
#include "platform/code_page.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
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

// Converts bytes by the descriptor from its initial state, each byte that
// is no character (or a sequence cut at the end) as U+FFFD.
std::string convert(iconv_t descriptor, std::string_view bytes)
{
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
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
        if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
        out += replacement;
        ++in;
        --in_left;
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

// The length of the run of ASCII bytes at the start of text, eight bytes
// at a time while none has its high bit set.
size_t ascii_run(std::string_view text)
{
    constexpr uint64_t high_bits = 0x8080808080808080;
    size_t i = 0;
    for (uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
        std::memcpy(&word, text.data() + i, sizeof word);
        if ((word & high_bits) != 0) break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    return i;
}

}  // namespace

// One iconv descriptor, closed with the last copy of the code page.  The
// server converts on one thread, so one descriptor serves every call.  For
// a code page of one byte a character whose first 128 bytes are ASCII (the
// DOS and Windows pages), the converter's character for each byte is
// asked once, and texts are converted from that table: iconv's own
// conversion costs a call and a few steps for every byte.
struct CodePage::Converter {
    iconv_t descriptor;
    bool by_table = false;
    std::array<std::string, 256> table;  // U+FFFD for a byte that is no character

    explicit Converter(iconv_t d) : descriptor(d) { by_table = fill_table(); }
    ~Converter() { iconv_close(descriptor); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool fill_table()
    {
        for (int byte = 0; byte < 256; ++byte) {
            char in_byte = static_cast<char>(byte);
            std::string out = convert(descriptor, std::string_view(&in_byte, 1));
            if (byte < 0x80 && out != std::string_view(&in_byte, 1)) return false;
            table[byte] = out;
        }
        // A page where a byte begins a longer character (UTF-8, the double
        // byte pages of East Asia) converts a pair otherwise than its two
        // bytes one by one.
        for (int lead = 0x80; lead < 256; ++lead)
            for (char next : {'\x40', '\x80', '\xA0', '\xE0'}) {
                char pair[2] = {static_cast<char>(lead), next};
                if (convert(descriptor, std::string_view(pair, 2)) != table[lead] + table[static_cast<unsigned char>(next)])
                    return false;
            }
        return true;
    }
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
    if (!converter_->by_table) return convert(converter_->descriptor, bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    while (!bytes.empty()) {
        size_t run = ascii_run(bytes);
        out.append(bytes.substr(0, run));
        bytes.remove_prefix(run);
        if (bytes.empty()) break;
        out += converter_->table[static_cast<unsigned char>(bytes.front())];
        bytes.remove_prefix(1);
    }
    return out;
}
