// Occurrences of the name under the cursor: in every source file that the
// tags files name and every open document, or in the current document.
#include "lsp/references.h"

#include <algorithm>
#include <chrono>

#include "lsp/answer_parts.h"
#include "lsp/lookups.h"
#include "lsp/reference_search.h"
#include "lsp/text_positions.h"
#include "lsp/uri.h"
#include "lsp/work_progress.h"
#include "platform/processors.h"

namespace {

constexpr int highlight_kind_text = 1;
// How often a reference search looks for a cancel and reports progress.
constexpr std::chrono::milliseconds input_look_interval{1};
// The bytes of a name that a progress title shows.
constexpr size_t longest_name_shown = 80;

// The document of a position request, its text and the name under the
// cursor.
struct CursorName {
    std::string path;
    std::string text;
    Language language = Language::other;
    std::string name;
};

std::optional<CursorName> cursor_name(const Session& session, const DocumentId& document, Position position)
{
    if (!document.path) return std::nullopt;
    CursorName cursor;
    cursor.path = *document.path;
    cursor.text = document_text(session, cursor.path);
    cursor.language = language_of(cursor.path, session.search.languages);
    std::optional<ByteSpan> span = name_at_position(cursor.text, position.line, position.character, cursor.language);
    if (!span) return std::nullopt;
    cursor.name = cursor.text.substr(span->start, span->end - span->start);
    return cursor;
}

// Every source file of the tags files that answer for the document, and
// every open document, each once, in byte order of their paths.
std::vector<SearchedFile> files_to_search(Session& session, const std::string& document)
{
    std::vector<std::string> paths;
    for (TagsFile* tags : current_tags(session, tags_paths_for(session, document))) {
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
        file.language = language_of(path, session.search.languages);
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
    std::vector<TagsFile*> files = current_tags(session, tags_paths_for(session, cursor.path));
    std::vector<RecordRef> refs = records_named(files, cursor.name, cursor.path);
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

}  // namespace

void read_params(const json& params, ReferenceParams& out)
{
    out.document = document_member(params);
    out.position = position_of(member(params, "position"));
    // The context is required; a client that leaves it out gets the
    // definitions too.
    if (params.contains("context")) out.include_declaration = bool_member(member(params, "context"), "includeDeclaration");
    auto token = params.find("workDoneToken");
    if (token != params.end() && (token->is_string() || token->is_number_integer())) out.work_done_token = *token;
}

json on_references(Session& session, const ReferenceParams& params)
{
    bool with_declaration = params.include_declaration;
    std::optional<CursorName> cursor = cursor_name(session, params.document, params.position);
    if (!cursor) return json::array();
    ReferenceSearch search;
    search.name = cursor->name;
    search.files = files_to_search(session, cursor->path);
    {
        std::string shown = line_as_utf8(cursor->name.substr(0, longest_name_shown));
        WorkProgress progress(session, params.work_done_token, "Finding references to " + shown);
        int threads = session.search.threads > 0 ? session.search.threads : available_processors();
        // The input is looked at before the first file, then at most once
        // a millisecond: a look is a system call, and files are many.
        std::optional<std::chrono::steady_clock::time_point> looked;
        bool finished = run_search(search, threads, [&] {
            auto now = std::chrono::steady_clock::now();
            if (looked && now - *looked < input_look_interval) return true;
            looked = now;
            bool cancelled = session.request_cancelled();  // reads what input waits
            progress.report(search.files_done.load(), search.files.size());
            return !cancelled;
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

json on_document_highlight(Session& session, const PositionParams& params)
{
    std::optional<CursorName> cursor = cursor_name(session, params.document, params.position);
    if (!cursor) return json::array();
    std::string fold_buffer;
    json highlights = json::array();
    for (const Place& place : places_of_name(cursor->text, cursor->name, cursor->language, fold_buffer))
        highlights.push_back({{"range", range_json(place.line, place.start, place.end)}, {"kind", highlight_kind_text}});
    return highlights;
}

