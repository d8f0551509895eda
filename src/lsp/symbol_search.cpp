// Folding tag names once per tags file, and finding and ranking the names
// that hold a query.
#include "lsp/symbol_search.h"

namespace {

bool is_small_letter(char c)
{
    return c >= 'a' && c <= 'z';
}

bool is_capital(char c)
{
    return c >= 'A' && c <= 'Z';
}

// True when a part of the name begins at offset: the name's start, after
// "::" or '_', or a capital after a small letter ("Item" in "AddItem").
bool begins_part(std::string_view name, size_t offset)
{
    if (offset == 0) return true;
    char before = name[offset - 1];
    if (before == ':' || before == '_') return true;
    return is_capital(name[offset]) && is_small_letter(before);
}

MatchRank rank_of(std::string_view name, std::string_view folded, std::string_view query, size_t first)
{
    if (first == 0) return folded.size() == query.size() ? MatchRank::whole : MatchRank::prefix;
    for (size_t at = first; at != std::string_view::npos; at = folded.find(query, at + 1))
        if (begins_part(name, at)) return MatchRank::word_start;
    return MatchRank::inside;
}

}  // namespace

FoldedNames fold_names(const TagsIndex& index)
{
    FoldedNames folded;
    folded.start.reserve(index.records.size());
    size_t total = 0;
    for (const TagsRecord& record : index.records) total += record.name.size();
    folded.text.reserve(total);
    for (const TagsRecord& record : index.records) {
        folded.start.push_back(static_cast<uint32_t>(folded.text.size()));
        for (char c : record.name) folded.text += fold_case(c);
    }
    return folded;
}

std::vector<SymbolMatch> match_symbols(const TagsIndex& index, const FoldedNames& folded, std::string_view query)
{
    std::vector<SymbolMatch> found;
    const std::vector<TagsRecord>& records = index.records;
    if (query.empty()) {
        found.reserve(records.size());
        for (uint32_t record = 0; record < records.size(); ++record) found.push_back({MatchRank::whole, 0, record});
        return found;
    }
    std::string folded_query;
    for (char c : query) folded_query += fold_case(c);
    std::string_view all = folded.text;
    for (uint32_t record = 0; record < records.size(); ++record) {
        std::string_view name = records[record].name;
        if (name.size() < folded_query.size()) continue;
        std::string_view folded_name = all.substr(folded.start[record], name.size());
        size_t first = folded_name.find(folded_query);
        if (first == std::string_view::npos) continue;
        found.push_back({rank_of(name, folded_name, folded_query, first), static_cast<uint32_t>(name.size()), record});
    }
    return found;
}
