// Reading one line of a tags file into a record: the tool's patterns, and
// the addresses and fields of the extended Vim format of other tools.
#include <algorithm>
#include <array>

#include "tagsfile/tags_reader.h"

namespace {

constexpr std::array<std::string_view, 5> definition_keywords = {"proc", "procedure", "func",
                                                                 "function", "sub"};
constexpr std::string_view fields_start = ";\"";
constexpr std::string_view kind_key = "kind:";

bool is_tag_name(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), is_tag_name_char);
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The kinds by the letters and words that other tools write; the letters
// are those of C and C++, which most of their languages share.
struct KindName {
    std::string_view name;
    TagKind kind;
};
constexpr KindName kind_names[] = {
    {"f", TagKind::function},          {"function", TagKind::function},
    {"subroutine", TagKind::function}, {"procedure", TagKind::function},
    {"p", TagKind::prototype},         {"prototype", TagKind::prototype},
    {"method", TagKind::method},       {"v", TagKind::variable},
    {"variable", TagKind::variable},   {"x", TagKind::variable},
    {"externvar", TagKind::variable},  {"l", TagKind::variable},
    {"local", TagKind::variable},      {"z", TagKind::variable},
    {"parameter", TagKind::variable},  {"d", TagKind::constant},
    {"macro", TagKind::constant},      {"constant", TagKind::constant},
    {"s", TagKind::structure},         {"struct", TagKind::structure},
    {"u", TagKind::union_type},        {"union", TagKind::union_type},
    {"g", TagKind::enumeration},       {"enum", TagKind::enumeration},
    {"e", TagKind::enumerator},        {"enumerator", TagKind::enumerator},
    {"t", TagKind::type_name},         {"typedef", TagKind::type_name},
    {"type", TagKind::type_name},      {"alias", TagKind::type_name},
    {"m", TagKind::member},            {"member", TagKind::member},
    {"field", TagKind::member},        {"c", TagKind::class_type},
    {"class", TagKind::class_type},    {"i", TagKind::interface},
    {"interface", TagKind::interface}, {"n", TagKind::namespace_name},
    {"namespace", TagKind::namespace_name}, {"module", TagKind::module},
    {"package", TagKind::module},      {"L", TagKind::label},
    {"label", TagKind::label},         {"F", TagKind::file},
    {"file", TagKind::file},
};

TagKind kind_named(std::string_view name)
{
    for (const KindName& known : kind_names)
        if (known.name == name) return known.kind;
    return TagKind::unknown;
}

// The kind among the fields after ";\"": the field without a ':' (a letter
// or a word), or the one that begins with "kind:".
TagKind kind_of_fields(std::string_view fields)
{
    while (!fields.empty()) {
        size_t tab = fields.find('\t');
        std::string_view field = fields.substr(0, tab);
        fields = tab == std::string_view::npos ? std::string_view{} : fields.substr(tab + 1);
        if (field.substr(0, kind_key.size()) == kind_key) return kind_named(field.substr(kind_key.size()));
        if (!field.empty() && field.find(':') == std::string_view::npos) return kind_named(field);
    }
    return TagKind::unknown;
}

// The end of a search address that opens with the delimiter at rest[0]:
// the offset of its closing delimiter, escapes ("\/", "\\") passed over;
// npos when it does not close.
size_t closing_delimiter(std::string_view rest)
{
    char delimiter = rest[0];
    for (size_t i = 1; i < rest.size(); ++i) {
        if (rest[i] == '\\') {
            ++i;
            continue;
        }
        if (rest[i] == delimiter) return i;
    }
    return std::string_view::npos;
}

// True when the '$' at the end of a pattern's body is an anchor, not an
// escaped '$': an even number of backslashes stands before it.
bool ends_in_anchor(std::string_view body)
{
    if (body.empty() || body.back() != '$') return false;
    size_t backslashes = 0;
    for (size_t i = body.size() - 1; i > 0 && body[i - 1] == '\\'; --i) ++backslashes;
    return backslashes % 2 == 0;
}

// Reads a search address that begins rest; the offset after it, or npos
// when rest holds none.
size_t read_search(std::string_view rest, TagsRecord& record)
{
    if (rest.empty() || (rest[0] != '/' && rest[0] != '?')) return std::string_view::npos;
    size_t close = closing_delimiter(rest);
    if (close == std::string_view::npos) return std::string_view::npos;
    std::string_view body = rest.substr(1, close - 1);
    record.search_backward = rest[0] == '?';
    record.starts_line = !body.empty() && body.front() == '^';
    if (record.starts_line) body.remove_prefix(1);
    record.ends_line = ends_in_anchor(body);
    if (record.ends_line) body.remove_suffix(1);
    record.pattern = body;
    record.shape = TagShape::search_line;
    return close + 1;
}

// Reads a line number that begins rest; the offset after it, or npos.
size_t read_line_number(std::string_view rest, TagsRecord& record)
{
    size_t digits = 0;
    uint64_t number = 0;
    while (digits < rest.size() && is_digit(rest[digits]) && number <= UINT32_MAX) {
        number = number * 10 + static_cast<uint64_t>(rest[digits] - '0');
        ++digits;
    }
    if (digits == 0 || number == 0 || number > UINT32_MAX) return std::string_view::npos;
    record.line = static_cast<uint32_t>(number);
    record.shape = TagShape::line_number;
    return digits;
}

// An address of the extended format: a search, a line number, or a line
// number, ';' and a search; then nothing or ";\"" and the fields.  False,
// with the record as it was, for any other text.
bool read_address(std::string_view rest, TagsRecord& record)
{
    TagsRecord read = record;
    size_t end = read_search(rest, read);
    if (end == std::string_view::npos) {
        end = read_line_number(rest, read);
        if (end == std::string_view::npos) return false;
        if (end < rest.size() && rest[end] == ';' && rest.substr(end, fields_start.size()) != fields_start) {
            size_t search_end = read_search(rest.substr(end + 1), read);
            if (search_end == std::string_view::npos) return false;
            end += 1 + search_end;
        }
    }
    std::string_view after = rest.substr(end);
    if (!after.empty()) {
        if (after.substr(0, fields_start.size()) != fields_start) return false;
        after.remove_prefix(fields_start.size());
        if (!after.empty() && after.front() != '\t') return false;
        read.kind = kind_of_fields(after.substr(std::min<size_t>(1, after.size())));
    }
    record = read;
    return true;
}

}  // namespace

PatternSides split_pattern(std::string_view, std::string_view pattern)
{
    size_t at = pattern.find(pattern_blanks);
    if (at == std::string_view::npos) return {pattern, {}};
    return {pattern.substr(0, at), pattern.substr(at + pattern_blanks.size())};
}

TagShape tag_shape(std::string_view name, std::string_view pattern)
{
    if (pattern.empty()) return TagShape::file;
    if (pattern.find(pattern_blanks) == std::string_view::npos) return TagShape::c_function;
    auto [left, right] = split_pattern(name, pattern);
    bool is_static = left.substr(0, pattern_static_marker.size()) == pattern_static_marker;
    std::string_view keyword = is_static ? left.substr(pattern_static_marker.size()) : left;
    bool is_keyword = std::any_of(definition_keywords.begin(), definition_keywords.end(),
                                  [&](std::string_view word) { return equal_nocase(word, keyword); });
    if (right == name && is_keyword) return is_static ? TagShape::static_keyword : TagShape::keyword;
    if (!is_static && left == name && equal_nocase(right, "proc")) return TagShape::assembler;
    return TagShape::other;
}

// A line of the tool's format is NAME TAB FILE TAB PATTERN, the pattern
// running to the line's end.  One of another tool has an address there
// that opens with '/', '?' or a digit, which no pattern of the tool does
// (the tool's patterns begin with a keyword, a name, "(s)" or a C line's
// first word or blanks), so the two are told apart line by line.  Either
// may hold TABs after the file.
bool parse_record_line(std::string_view line, TagsRecord& record)
{
    size_t first_tab = line.find('\t');
    if (first_tab == std::string_view::npos) return false;
    size_t second_tab = line.find('\t', first_tab + 1);
    if (second_tab == std::string_view::npos) return false;
    std::string_view name = line.substr(0, first_tab);
    std::string_view file = line.substr(first_tab + 1, second_tab - first_tab - 1);
    if (!is_tag_name(name) || file.empty()) return false;
    std::string_view rest = line.substr(second_tab + 1);
    record = TagsRecord{};
    record.name = name;
    record.file = file;
    if (read_address(rest, record)) return true;
    record.pattern = rest;
    record.shape = tag_shape(name, rest);
    return true;
}
