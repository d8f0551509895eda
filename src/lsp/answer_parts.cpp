// The common parts of answers.
#include "lsp/answer_parts.h"

#include "lsp/symbol_kinds.h"

namespace {

// Kinds of the protocol.
constexpr int symbol_kind_file = 1;
constexpr int symbol_kind_method = 6;
constexpr int symbol_kind_function = 12;
constexpr int completion_kind_method = 2;
constexpr int completion_kind_function = 3;
constexpr int completion_kind_file = 17;

// Looks for the separator anywhere in the name: "Stack::push" is qualified, "main" is not. A
// function in a namespace counts as well, since the name alone is looked at.
bool is_qualified(const TagsRecord& record)
{
    return record.name.find("::") != std::string_view::npos;
}

}  // namespace

// Start and end share the one line, so a range never spans lines. The numbers go out unchanged, so
// callers pass them as the protocol counts them, from zero and with the end exclusive.
json range_json(uint32_t line, uint32_t start, uint32_t end)
{
    return {{"start", {{"line", line}, {"character", start}}}, {"end", {{"line", line}, {"character", end}}}};
}

json location_json(const std::string& uri, const Place& place)
{
    return {{"uri", uri}, {"range", range_json(place.line, place.start, place.end)}};
}

int symbol_kind(const TagsRecord& record)
{
    if (std::optional<int> kind = symbol_kind_of(record.kind)) return *kind;
    if (record.shape == TagShape::file) return symbol_kind_file;
    return is_qualified(record) ? symbol_kind_method : symbol_kind_function;
}

// Decides in the same order as symbol_kind, but the protocol numbers the two lists apart: a method
// is 2 here and 6 there.
int completion_kind(const TagsRecord& record)
{
    if (std::optional<int> kind = completion_kind_of(record.kind)) return *kind;
    if (record.shape == TagShape::file) return completion_kind_file;
    return is_qualified(record) ? completion_kind_method : completion_kind_function;
}

std::string shown_file(const TagsRecord& record, const TextDecoding& decoding)
{
    return decoding.as_utf8(record.file);
}

std::string shown_name(const TagsRecord& record, const TextDecoding& decoding)
{
    return decoding.as_utf8(record.name);
}
