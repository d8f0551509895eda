// Reading request parameters and making the common parts of answers.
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

bool is_qualified(const TagsRecord& record)
{
    return record.name.find("::") != std::string_view::npos;
}

}  // namespace

const json& member(const json& object, const char* key)
{
    if (!object.is_object()) throw BadParams{std::string("not an object where ") + key + " is expected"};
    auto found = object.find(key);
    if (found == object.end()) throw BadParams{std::string("missing ") + key};
    return *found;
}

std::string string_member(const json& object, const char* key)
{
    const json& value = member(object, key);
    if (!value.is_string()) throw BadParams{std::string(key) + " is no string"};
    return value.get<std::string>();
}

size_t position_member(const json& object, const char* key)
{
    const json& value = member(object, key);
    if (!value.is_number_integer() || value.get<int64_t>() < 0) throw BadParams{std::string(key) + " is no position"};
    return static_cast<size_t>(value.get<int64_t>());
}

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

int completion_kind(const TagsRecord& record)
{
    if (std::optional<int> kind = completion_kind_of(record.kind)) return *kind;
    if (record.shape == TagShape::file) return completion_kind_file;
    return is_qualified(record) ? completion_kind_method : completion_kind_function;
}

std::string shown_file(const TagsRecord& record)
{
    return line_as_utf8(record.file);
}
