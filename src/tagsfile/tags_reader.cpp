// Reading a tags file into records, and the lookups by name over it.
#include "tagsfile/tags_reader.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 5> definition_keywords = {"proc", "procedure", "func",
                                                                 "function", "sub"};
constexpr char end_of_file_byte = '\x1a';  // Ctrl-Z ends a text file
constexpr std::string_view foreign_header = "!_TAG_";
constexpr std::string_view qualifier = "::";

// Compares two names letter by letter with letters folded: the order of the
// lookup tables.
int compare_folded(std::string_view a, std::string_view b)
{
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(fold_case(a[i]));
        unsigned char y = static_cast<unsigned char>(fold_case(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool is_tag_name(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), is_tag_name_char);
}

// Adds one line, without its line end, when it is a record.
void add_line(TagsIndex& index, std::string_view line)
{
    if (line.substr(0, foreign_header.size()) == foreign_header) return;
    size_t first_tab = line.find('\t');
    if (first_tab == std::string_view::npos) return;
    size_t second_tab = line.find('\t', first_tab + 1);
    if (second_tab == std::string_view::npos) return;
    std::string_view name = line.substr(0, first_tab);
    std::string_view file = line.substr(first_tab + 1, second_tab - first_tab - 1);
    if (!is_tag_name(name) || file.empty()) return;
    std::string_view pattern = line.substr(second_tab + 1);
    index.records.push_back({name, file, pattern, tag_shape(name, pattern)});
}

void sort_tables(TagsIndex& index)
{
    const std::vector<TagsRecord>& records = index.records;
    for (uint32_t i = 0; i < records.size(); ++i) {
        index.by_name.push_back(i);
        if (records[i].name.find(qualifier) != std::string_view::npos) index.by_last_part.push_back(i);
    }
    std::stable_sort(index.by_name.begin(), index.by_name.end(), [&](uint32_t a, uint32_t b) {
        return compare_folded(records[a].name, records[b].name) < 0;
    });
    std::stable_sort(index.by_last_part.begin(), index.by_last_part.end(), [&](uint32_t a, uint32_t b) {
        return compare_folded(last_name_part(records[a].name), last_name_part(records[b].name)) < 0;
    });
}

// The entries of a table whose key folds to the same letters as name.
template <typename Key>
std::pair<std::vector<uint32_t>::const_iterator, std::vector<uint32_t>::const_iterator>
folded_range(const std::vector<uint32_t>& table, const TagsIndex& index, std::string_view name, Key key)
{
    auto lower = std::lower_bound(table.begin(), table.end(), name, [&](uint32_t entry, std::string_view n) {
        return compare_folded(key(index.records[entry]), n) < 0;
    });
    auto upper = std::upper_bound(lower, table.end(), name, [&](std::string_view n, uint32_t entry) {
        return compare_folded(n, key(index.records[entry])) < 0;
    });
    return {lower, upper};
}

}  // namespace

bool equal_nocase(std::string_view a, std::string_view b)
{
    return compare_folded(a, b) == 0;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equal_nocase(text.substr(0, prefix.size()), prefix);
}

bool contains_nocase(std::string_view text, std::string_view part)
{
    if (part.empty()) return true;
    auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                             [](char a, char b) { return fold_case(a) == fold_case(b); });
    return found != text.end();
}

bool is_tag_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '~';
}

std::string_view last_name_part(std::string_view name)
{
    size_t at = name.rfind(qualifier);
    return at == std::string_view::npos ? name : name.substr(at + qualifier.size());
}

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

TagsIndex read_tags_text(std::string text)
{
    TagsIndex index;
    index.text = std::make_shared<const std::string>(std::move(text));
    std::string_view rest = *index.text;
    size_t end_of_file = rest.find(end_of_file_byte);
    if (end_of_file != std::string_view::npos) rest = rest.substr(0, end_of_file);
    while (!rest.empty()) {
        size_t line_end = rest.find('\n');
        std::string_view line = rest.substr(0, line_end);
        rest = line_end == std::string_view::npos ? std::string_view{} : rest.substr(line_end + 1);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        add_line(index, line);
    }
    sort_tables(index);
    return index;
}

std::vector<uint32_t> find_tags(const TagsIndex& index, std::string_view name, bool ignore_case)
{
    std::vector<uint32_t> found;
    auto whole = [](const TagsRecord& r) { return r.name; };
    auto last = [](const TagsRecord& r) { return last_name_part(r.name); };
    auto [from, to] = folded_range(index.by_name, index, name, whole);
    for (auto it = from; it != to; ++it)
        if (ignore_case || index.records[*it].name == name) found.push_back(*it);
    auto [last_from, last_to] = folded_range(index.by_last_part, index, name, last);
    for (auto it = last_from; it != last_to; ++it)
        if (ignore_case || last_name_part(index.records[*it].name) == name) found.push_back(*it);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<uint32_t> find_tags_with_prefix(const TagsIndex& index, std::string_view prefix, size_t limit)
{
    std::vector<uint32_t> found;
    auto from = std::lower_bound(index.by_name.begin(), index.by_name.end(), prefix,
                                 [&](uint32_t entry, std::string_view p) {
                                     return compare_folded(index.records[entry].name, p) < 0;
                                 });
    for (auto it = from; it != index.by_name.end() && found.size() < limit; ++it) {
        if (!starts_with_nocase(index.records[*it].name, prefix)) break;
        found.push_back(*it);
    }
    return found;
}
