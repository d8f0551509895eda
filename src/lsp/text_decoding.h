// How the server reads bytes that are not UTF-8: sources, and the names,
// patterns and file names of tags records, written in a DOS code page.
// Text that is valid UTF-8 is taken as it is; any other is decoded from
// the code page the client names in its initialization options
// ("encoding"), CP437 (the DOS code page of the PC) unless it names one.
// Everything the server compares and answers is then UTF-8, as the
// client's open documents are.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "tagsfile/tags_reader.h"

constexpr const char* default_code_page = "cp437";

class TextDecoding {
public:
    // The default code page; Latin-1 where the C library has none.
    TextDecoding();
    // The code page of that name; nothing when it is unknown.
    static std::optional<TextDecoding> named(std::string_view name);

    std::string as_utf8(std::string_view text) const;
    // The same in place: text that is UTF-8 already is left as it is.
    void make_utf8(std::string& text) const;
    // The name of the code page ("latin1" when the default is missing).
    std::string name() const { return page_ ? page_->name() : "latin1"; }

private:
    explicit TextDecoding(CodePage page) : page_(std::move(page)) {}
    std::optional<CodePage> page_;
};

// A record with its name, file name and pattern as UTF-8.  Its record
// views its own strings, so it is neither copied nor moved.
struct DecodedRecord {
    DecodedRecord(const TagsRecord& raw, const TextDecoding& decoding);
    DecodedRecord(const DecodedRecord&) = delete;
    DecodedRecord& operator=(const DecodedRecord&) = delete;
    std::string name;
    std::string file;
    std::string pattern;
    TagsRecord record;
};
