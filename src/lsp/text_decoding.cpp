// Decoding text that is not UTF-8 in the server's code page.
#include "lsp/text_decoding.h"

#include "lsp/source_text.h"

TextDecoding::TextDecoding() : page_(CodePage::open(default_code_page)) {}

std::optional<TextDecoding> TextDecoding::named(std::string_view name)
{
    std::optional<CodePage> page = CodePage::open(name);
    if (!page) return std::nullopt;
    return TextDecoding(std::move(*page));
}

// The text is judged as a whole: one invalid sequence sends all of it through the code page,
// including any parts that were UTF-8 already.
std::string TextDecoding::as_utf8(std::string_view text) const
{
    if (is_valid_utf8(text)) return std::string(text);
    if (page_) return page_->to_utf8(text);
    return line_as_utf8(text);
}

void TextDecoding::make_utf8(std::string& text) const
{
    if (!is_valid_utf8(text)) text = as_utf8(std::string_view(text));
}

DecodedRecord::DecodedRecord(const TagsRecord& raw, const TextDecoding& decoding)
    : name(decoding.as_utf8(raw.name)), file(decoding.as_utf8(raw.file)), pattern(decoding.as_utf8(raw.pattern)),
      record(raw)
{
    // The copy of raw still views the undecoded bytes, so these three views are pointed at the
    // strings above, which live as long as the record does.
    record.name = name;
    record.file = file;
    record.pattern = pattern;
}
