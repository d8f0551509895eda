// Finding, ranking and answering workspace symbols, and resolving the
// range of one.
#include "lsp/workspace_symbols.h"

#include <algorithm>
#include <tuple>

#include "lsp/answer_parts.h"
#include "lsp/symbol_search.h"

namespace {

// A match with the tags file it is in, the file's place in the list
// breaking ties after rank and length.
struct FoundSymbol {
    SymbolMatch match;
    uint32_t file;
};

bool comes_before(const FoundSymbol& a, const FoundSymbol& b)
{
    return std::tie(a.match.rank, a.match.length, a.file, a.match.record) <
           std::tie(b.match.rank, b.match.length, b.file, b.match.record);
}

// The best matches over every tags file.  The candidates are cut back to
// the best whenever they grow to several answers' worth, so that a query
// that matches most of a million names holds no list of them all.
std::vector<RecordRef> best_records(const std::vector<TagsFile*>& files, std::string_view query)
{
    std::vector<FoundSymbol> found;
    auto keep_best = [&] {
        size_t kept = std::min(found.size(), most_workspace_symbols);
        std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept), found.end(), comes_before);
        found.resize(kept);
    };
    for (uint32_t file = 0; file < files.size(); ++file) {
        const FoldedNames& folded = folded_names_of(*files[file]);
        if (query.empty()) {
            // Every name matches alike: the first ones of the file.
            uint32_t records = static_cast<uint32_t>(folded.offset.size());
            for (uint32_t record = 0; record < std::min<uint32_t>(records, most_workspace_symbols); ++record)
                found.push_back({{MatchRank::whole, 0, record}, file});
        } else {
            for (const SymbolMatch& match : match_symbols(folded, query)) {
                found.push_back({match, file});
                if (found.size() >= 8 * most_workspace_symbols) keep_best();
            }
        }
        keep_best();
    }
    std::vector<RecordRef> refs;
    refs.reserve(found.size());
    for (const FoundSymbol& symbol : found)
        refs.push_back({files[symbol.file], folded_names_of(*files[symbol.file]).offset[symbol.match.record]});
    return refs;
}

json symbol_json(const RecordRef& ref, json location, const TextDecoding& decoding)
{
    TagsRecord record = ref.get();
    return {{"name", shown_name(record, decoding)},
            {"kind", symbol_kind(record)},
            {"location", std::move(location)},
            {"containerName", shown_file(record, decoding)}};
}

// What a listed symbol carries for its resolve: the reading of its tags
// file and its record there.
json resolve_data(const RecordRef& ref)
{
    return {{"generation", ref.tags->generation}, {"record", ref.record}};
}

// The record that the data of a listing names, if its tags file is still
// in that reading.
std::optional<RecordRef> record_of_data(const std::vector<TagsFile*>& files, const SymbolResolveParams& symbol)
{
    if (!symbol.generation || !symbol.record) return std::nullopt;
    for (TagsFile* file : files) {
        if (file->generation != *symbol.generation) continue;
        TagsRecord found;
        if (*symbol.record >= no_record || !record_at(file->index, static_cast<uint32_t>(*symbol.record), found))
            return std::nullopt;
        if (found.name != symbol.name) return std::nullopt;
        return RecordRef{file, static_cast<uint32_t>(*symbol.record)};
    }
    return std::nullopt;
}

// The first record of that name whose source file is path.
std::optional<RecordRef> record_named_in(const std::vector<TagsFile*>& files, const std::string& name,
                                         const std::string& path)
{
    for (TagsFile* file : files)
        for (uint32_t record : find_tags(file->index, name, false)) {
            RecordRef ref{file, record};
            if (ref.get().name == name && TagsSet::source_path(ref) == path) return ref;
        }
    return std::nullopt;
}

}  // namespace

json workspace_symbols(Session& session, const std::vector<TagsFile*>& files, std::string_view query)
{
    std::vector<RecordRef> refs = best_records(files, query);
    json symbols = json::array();
    if (session.client.resolves_symbol_ranges) {
        for (const RecordRef& ref : refs) {
            json symbol = symbol_json(ref, {{"uri", TagsSet::source(ref).uri}}, session.tags.decoding());
            symbol["data"] = resolve_data(ref);
            symbols.push_back(std::move(symbol));
        }
        return symbols;
    }
    std::vector<Place> places = session.tags.places(refs, session.documents);
    for (size_t i = 0; i < refs.size(); ++i)
        symbols.push_back(
            symbol_json(refs[i], location_json(TagsSet::source(refs[i]).uri, places[i]), session.tags.decoding()));
    return symbols;
}

json resolve_workspace_symbol(Session& session, const std::vector<TagsFile*>& files,
                             const SymbolResolveParams& symbol)
{
    std::optional<RecordRef> ref = record_of_data(files, symbol);
    if (!ref) ref = record_named_in(files, symbol.name, symbol.path);
    Place place;
    if (ref) place = session.tags.places({*ref}, session.documents).front();
    json resolved = symbol.symbol;
    resolved["location"]["range"] = range_json(place.line, place.start, place.end);
    return resolved;
}
