// Answers from the tags files: definitions, symbols, completion and hover.
#include "lsp/requests.h"

#include <algorithm>
#include <unordered_map>

#include "lsp/answer_parts.h"
#include "lsp/lookups.h"
#include "lsp/uri.h"
#include "lsp/workspace_symbols.h"

json on_definition(Session& session, const PositionParams& params)
{
    const std::optional<std::string>& path = params.document.path;
    if (!path) return json::array();
    std::optional<Word> word = word_at(document_text(session, *path), params.position, false);
    if (!word) return json::array();
    std::vector<TagsFile*> files = current_tags(session, tags_paths_for(session, path));
    std::vector<RecordRef> refs = records_named(files, word->text, path);
    std::vector<Place> places = session.tags.places(refs, session.documents);
    json locations = json::array();
    for (size_t i = 0; i < refs.size(); ++i) locations.push_back(location_json(TagsSet::source(refs[i]).uri, places[i]));
    return locations;
}

json on_workspace_symbol(Session& session, const WorkspaceSymbolParams& params)
{
    return workspace_symbols(session, current_tags(session, tags_paths_for(session, std::nullopt)), params.query);
}

json on_workspace_symbol_resolve(Session& session, const SymbolResolveParams& params)
{
    return resolve_workspace_symbol(session, current_tags(session, tags_paths_for(session, std::nullopt)), params);
}

json on_document_symbol(Session& session, const DocumentParams& params)
{
    const std::optional<std::string>& path = params.document.path;
    if (!path) return json::array();
    std::vector<TagsFile*> files = current_tags(session, tags_paths_for(session, path));
    std::vector<RecordRef> refs;
    for (TagsFile* file : files) {
        // Many records share a file name; each name is resolved once.
        std::unordered_map<std::string_view, bool> is_document;
        for (uint32_t record = 0; record < file->index.records.size(); ++record) {
            auto [known, fresh] = is_document.try_emplace(file->index.records[record].file, false);
            if (fresh) known->second = TagsSet::source_path({file, record}) == *path;
            if (known->second) refs.push_back({file, record});
        }
    }
    std::vector<Place> places = session.tags.places(refs, session.documents);
    std::vector<size_t> order(refs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return places[a].line != places[b].line ? places[a].line < places[b].line : places[a].start < places[b].start;
    });
    json symbols = json::array();
    std::string uri = file_uri_of_path(*path);
    for (size_t i : order) {
        const TagsRecord& record = refs[i].get();
        symbols.push_back({{"name", std::string(record.name)},
                           {"kind", symbol_kind(record)},
                           {"location", location_json(uri, places[i])},
                           {"containerName", shown_file(record)}});
    }
    return symbols;
}

json on_completion(Session& session, const PositionParams& params)
{
    const std::optional<std::string>& path = params.document.path;
    json items = json::array();
    if (!path) return {{"isIncomplete", false}, {"items", items}};
    std::optional<Word> word = word_at(document_text(session, *path), params.position, true);
    std::string prefix = word ? word->text : std::string{};
    std::vector<TagsFile*> files = current_tags(session, tags_paths_for(session, path));
    bool incomplete = false;
    for (TagsFile* file : files) {
        std::vector<uint32_t> found = find_tags_with_prefix(file->index, prefix, most_completions + 1);
        for (uint32_t record : found) {
            if (items.size() == most_completions) {
                incomplete = true;
                break;
            }
            const TagsRecord& r = file->index.records[record];
            items.push_back({{"label", std::string(r.name)}, {"kind", completion_kind(r)}, {"detail", shown_file(r)}});
        }
    }
    return {{"isIncomplete", incomplete}, {"items", items}};
}

json on_hover(Session& session, const PositionParams& params)
{
    const std::optional<std::string>& path = params.document.path;
    if (!path) return nullptr;
    std::optional<Word> word = word_at(document_text(session, *path), params.position, false);
    if (!word) return nullptr;
    std::vector<TagsFile*> files = current_tags(session, tags_paths_for(session, path));
    std::vector<RecordRef> refs = records_named(files, word->text, path);
    if (refs.empty()) return nullptr;
    refs.resize(1);
    Place place = session.tags.places(refs, session.documents).front();
    const std::string& source_path = TagsSet::source_path(refs.front());
    SourceText source = split_source_text(document_text(session, source_path));
    std::string line = place.line < source.lines.size() ? line_as_utf8(source.lines[place.line]) : std::string{};
    std::string text = "```\n" + line + "\n```\n" + shown_file(refs.front().get()) + ":" +
                       std::to_string(place.line + 1);
    return {{"contents", {{"kind", "markdown"}, {"value", text}}},
            {"range", range_json(word->line, word->start, word->end)}};
}
