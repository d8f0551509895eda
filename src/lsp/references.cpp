// Occurrences of the name under the cursor: in every source file that the
// tags files name and every open document, or in the current document.
#include "lsp/references.h"

#include <algorithm>

#include "lsp/answer_parts.h"
#include "lsp/reference_search.h"
#include "lsp/requests.h"
#include "lsp/text_positions.h"
#include "lsp/uri.h"
#include "lsp/work_progress.h"
#include "platform/letter_case.h"
#include "platform/processors.h"

namespace {

constexpr int highlight_kind_text = 1;

// The document of a position request, its text and the name under the
// cursor.
struct CursorName {
    std::string path;
    std::string text;
    Language language = Language::other;
    std::string name;
};

std::optional<CursorName> cursor_name(const Session& session, const json& params)
{
    std::optional<std::string> path = document_path(params);
    const json& position = member(params, "position");
    size_t line = position_member(position, "line");
    size_t column = position_member(position, "character");
    if (!path) return std::nullopt;
    CursorName cursor;
    cursor.path = *path;
    cursor.text = document_text(session, *path);
    cursor.language = language_of(*path, session.languages);
    std::optional<ByteSpan> span = name_at_position(cursor.text, line, column, cursor.language);
    if (!span) return std::nullopt;
    cursor.name = cursor.text.substr(span->start, span->end - span->start);
    return cursor;
}

// Every source file of the tags files that answer for the document, and
// every open document, each once, in byte order of their paths.
std::vector<SearchedFile> files_to_search(Session& session, const std::string& document)
{
    std::vector<std::string> paths;
    for (TagsFile* tags : tags_for(session, document)) {
        const std::vector<std::string>& named = files_named_by(*tags, session.named_files);
        paths.insert(paths.end(), named.begin(), named.end());
    }
    for (const auto& [path, text] : session.documents) paths.push_back(path);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    std::vector<SearchedFile> files;
    files.reserve(paths.size());
    for (std::string& path : paths) {
        SearchedFile file;
        file.language = language_of(path, session.languages);
        auto open = session.documents.find(path);
        if (open != session.documents.end()) file.open_text = &open->second;
        file.path = std::move(path);
        files.push_back(std::move(file));
    }
    return files;
}

// Where the tags files say the name is defined: an occurrence there is a
// declaration.  A qualified record's name covers the occurrence of its
// last part.
struct Declaration {
    std::string path;
    Place place;
};

std::vector<Declaration> declarations_of(Session& session, const CursorName& cursor)
{
    std::vector<RecordRef> refs = records_named(tags_for(session, cursor.path), cursor.name, cursor.path);
    std::vector<Place> places = session.tags.places(refs, session.documents);
    std::vector<Declaration> found;
    for (size_t i = 0; i < refs.size(); ++i) found.push_back({TagsSet::source_path(refs[i]), places[i]});
    return found;
}

bool is_declaration(const std::vector<Declaration>& declarations, const std::string& path, const Place& place)
{
    return std::any_of(declarations.begin(), declarations.end(), [&](const Declaration& d) {
        return d.path == path && d.place.line == place.line && d.place.start <= place.start &&
               place.start < std::max(d.place.end, d.place.start + 1);
    });
}

bool include_declaration(const json& params)
{
    auto context = params.find("context");
    if (context == params.end()) return true;
    const json& include = member(*context, "includeDeclaration");
    if (!include.is_boolean()) throw BadParams{"includeDeclaration is no boolean"};
    return include.get<bool>();
}

}  // namespace

json on_references(Session& session, const json& params)
{
    bool with_declaration = include_declaration(params);
    std::optional<CursorName> cursor = cursor_name(session, params);
    if (!cursor) return json::array();
    ReferenceSearch search;
    search.name = cursor->name;
    search.files = files_to_search(session, cursor->path);
    {
        WorkProgress progress(session, params, "Finding references to " + line_as_utf8(cursor->name));
        int threads = session.search_threads > 0 ? session.search_threads : available_processors();
        bool finished = run_search(search, threads, [&] {
            progress.report(search.files_done.load(), search.files.size());
            return !session.request_cancelled();
        });
        if (!finished) throw RequestCancelled{};
    }
    std::vector<Declaration> declarations;
    if (!with_declaration) declarations = declarations_of(session, *cursor);
    json locations = json::array();
    for (size_t i = 0; i < search.files.size(); ++i) {
        if (search.found[i].empty()) continue;
        std::string uri = file_uri_of_path(search.files[i].path);
        for (const Place& place : search.found[i])
            if (with_declaration || !is_declaration(declarations, search.files[i].path, place))
                locations.push_back(location_json(uri, place));
    }
    return locations;
}

json on_document_highlight(Session& session, const json& params)
{
    std::optional<CursorName> cursor = cursor_name(session, params);
    if (!cursor) return json::array();
    std::string fold_buffer;
    json highlights = json::array();
    for (const Place& place : places_of_name(cursor->text, cursor->name, cursor->language, fold_buffer))
        highlights.push_back({{"range", range_json(place.line, place.start, place.end)}, {"kind", highlight_kind_text}});
    return highlights;
}

namespace {

ExtensionLanguages extension_languages(const json& options)
{
    ExtensionLanguages mapped;
    auto extensions = options.find("extensions");
    if (extensions == options.end() || !extensions->is_object()) return mapped;
    for (const auto& [extension, name] : extensions->items()) {
        std::optional<Language> language = name.is_string() ? language_named(name.get<std::string>()) : std::nullopt;
        std::string key = extension.size() > 1 && extension.front() == '.' ? extension.substr(1) : extension;
        std::transform(key.begin(), key.end(), key.begin(), [](char c) { return fold_case(c); });
        if (language && !key.empty()) mapped[key] = *language;
    }
    return mapped;
}

}  // namespace

void read_search_options(Session& session, const json& initialize_params)
{
    auto options = initialize_params.find("initializationOptions");
    if (options == initialize_params.end() || !options->is_object()) return;
    session.languages = extension_languages(*options);
    auto threads = options->find("searchThreads");
    if (threads != options->end() && threads->is_number_integer() && threads->get<int64_t>() >= 1)
        session.search_threads = static_cast<int>(std::min<int64_t>(threads->get<int64_t>(), most_search_threads));
}
