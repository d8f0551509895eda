// Text in a code page made UTF-8, by the C library's converter (iconv).
// The one place the server turns a DOS or Windows code page into Unicode.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CodePage {
public:
    // The code page of that name ("cp437", "cp850", "cp1252", "latin1", or
    // any name the converter knows), or nothing when it knows none.
    static std::optional<CodePage> open(std::string_view name);

    // The bytes as UTF-8.  A byte the code page gives no character becomes
    // U+FFFD, and the rest goes on.
    std::string to_utf8(std::string_view bytes) const;

    const std::string& name() const { return name_; }

private:
    struct Converter;
    CodePage(std::string name, std::shared_ptr<Converter> converter)
        : name_(std::move(name)), converter_(std::move(converter)) {}
    std::string name_;
    std::shared_ptr<Converter> converter_;
};
