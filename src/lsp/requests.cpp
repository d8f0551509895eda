// Answers from the tags files: definitions, symbols, completion and hover.
#include "lsp/requests.h"

#include <algorithm>
#include <unordered_map>

#include "lsp/answer_parts.h"
#include "lsp/lookups.h"
#include "lsp/uri.h"
#include "lsp/workspace_symbols.h"

// Turns a cursor position, a document or a query into JSON answers drawn from tags records.
// Handlers given a document return an empty array or null when it has no path, and those given a
// cursor do the same when no word lies there. Otherwise they choose tags files with tags_paths_for
// and current_tags, gather RecordRefs, and ask session.tags.places for positions. Refs and places
// are paired by index, so a list must not be reordered or cut between those steps without the
// other. The workspace symbol handlers have no document, pass nullopt instead, and delegate the
// rest.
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
        std::vector<RecordRef> of_file = records_of_source(*file, *path);
        refs.insert(refs.end(), of_file.begin(), of_file.end());
    }
    // More than one tags file can hold records of this source. Repeats go before places and order
    // are built, as both are sized to the refs that remain.
    drop_repeated(refs);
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
        symbols.push_back({{"name", shown_name(record, session.tags.decoding())},
                           {"kind", symbol_kind(record)},
                           {"location", location_json(uri, places[i])},
                           {"containerName", shown_file(record, session.tags.decoding())}});
    }
    return symbols;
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
    // Only the first record is shown, so the rest are cut before their places are worked out; the
    // empty check above guarantees that front() has an element.
    refs.resize(1);
    Place place = session.tags.places(refs, session.documents).front();
    const std::string& source_path = TagsSet::source_path(refs.front());
    SourceText source = split_source_text(document_text(session, source_path));
    std::string line = place.line < source.lines.size() ? std::string(source.lines[place.line]) : std::string{};
    std::string where = shown_file(refs.front().get(), session.tags.decoding()) + ":" + std::to_string(place.line + 1);
    // Markdown only to a client that shows it; to any other the same as
    // plain text.
    json contents = session.client.hover_markdown
                        ? json{{"kind", "markdown"}, {"value", "```\n" + line + "\n```\n" + where}}
                        : json{{"kind", "plaintext"}, {"value", line + "\n" + where}};
    // The range covers the word under the cursor, not the definition that the contents show.
    return {{"contents", std::move(contents)}, {"range", range_json(word->line, word->start, word->end)}};
}
