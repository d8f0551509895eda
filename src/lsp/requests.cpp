// Answers from the tags files: definitions, symbols, completion and hover,
// and the notifications that keep documents and tags files current.
#include "lsp/requests.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "lsp/answer_parts.h"
#include "lsp/pattern_search.h"
#include "lsp/references.h"
#include "lsp/signature_help.h"
#include "lsp/uri.h"
#include "lsp/workspace_folders.h"
#include "lsp/workspace_symbols.h"

namespace {

constexpr const char* tags_file_name = "tags";

constexpr int message_type_error = 1;
constexpr int message_type_log = 4;

}  // namespace

std::optional<std::string> document_path(const json& params)
{
    std::string uri = string_member(member(params, "textDocument"), "uri");
    std::optional<std::string> path = path_of_file_uri(uri);
    if (path) *path = normal_path(*path);
    return path;
}

namespace {

bool is_inside(const std::string& path, const std::string& folder)
{
    if (folder == "/") return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::string tags_path_in(const std::string& folder)
{
    return folder == "/" ? std::string("/") + tags_file_name : folder + "/" + tags_file_name;
}

// The tags files that answer for a document: those of the workspace
// folders, and for a document outside them the one in its directory.
std::vector<std::string> tags_paths_for(const Session& session, const std::optional<std::string>& document)
{
    std::vector<std::string> paths;
    for (const std::string& folder : session.folders) paths.push_back(tags_path_in(folder));
    if (document) {
        bool inside = std::any_of(session.folders.begin(), session.folders.end(),
                                  [&](const std::string& folder) { return is_inside(*document, folder); });
        if (!inside) paths.push_back(tags_path_in(std::filesystem::path(*document).parent_path().string()));
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

// The tags files, each read again if it changed.  Called once per request,
// before any record is looked at.
std::vector<TagsFile*> current_tags(Session& session, const std::vector<std::string>& paths)
{
    std::vector<TagsFile*> files;
    for (const std::string& path : paths) files.push_back(&session.tags.current(path));
    return files;
}

}  // namespace

std::vector<TagsFile*> tags_for(Session& session, const std::optional<std::string>& document)
{
    return current_tags(session, tags_paths_for(session, document));
}

std::string document_text(const Session& session, const std::string& path)
{
    auto open = session.documents.find(path);
    if (open != session.documents.end()) return open->second;
    return read_small_file(path).value_or(std::string{});
}

namespace {

struct Word {
    std::string text;
    uint32_t line;
    uint32_t start;  // UTF-16 columns
    uint32_t end;
};

// The name under the cursor, or the one that ends right before it.  With
// only_before, the part of the name before the cursor (for completion).
std::optional<Word> word_at(const std::string& text, const json& position, bool only_before)
{
    size_t line_number = position_member(position, "line");
    size_t column = position_member(position, "character");
    SourceText source = split_source_text(text);
    if (line_number >= source.lines.size()) return std::nullopt;
    std::string_view line = source.lines[line_number];
    size_t cursor = byte_offset_of_column(line, column);
    size_t start = cursor;
    while (start > 0 && is_tag_name_char(line[start - 1])) --start;
    size_t end = cursor;
    if (!only_before)
        while (end < line.size() && is_tag_name_char(line[end])) ++end;
    if (start == end && !only_before) return std::nullopt;
    Word word{std::string(line.substr(start, end - start)), static_cast<uint32_t>(line_number),
              static_cast<uint32_t>(utf16_column(line, start)), static_cast<uint32_t>(utf16_column(line, end))};
    return word;
}

}  // namespace

std::vector<RecordRef> records_named(const std::vector<TagsFile*>& files, const std::string& name,
                                     const std::optional<std::string>& document)
{
    std::vector<RecordRef> found;
    for (bool ignore_case : {false, true}) {
        for (TagsFile* file : files)
            for (uint32_t record : find_tags(file->index, name, ignore_case)) found.push_back({file, record});
        if (!found.empty()) break;
    }
    if (document)
        std::stable_partition(found.begin(), found.end(),
                              [&](const RecordRef& ref) { return TagsSet::source_path(ref) == *document; });
    return found;
}

namespace {

std::vector<std::string> folders_of(const json& params)
{
    std::vector<std::string> uris;
    auto folders = params.find("workspaceFolders");
    if (folders != params.end() && folders->is_array()) {
        for (const json& folder : *folders)
            if (folder.is_object() && folder.contains("uri") && folder["uri"].is_string())
                uris.push_back(folder["uri"].get<std::string>());
    }
    auto root_uri = params.find("rootUri");
    if (uris.empty() && root_uri != params.end() && root_uri->is_string()) uris.push_back(root_uri->get<std::string>());
    std::vector<std::string> paths;
    for (const std::string& uri : uris)
        if (std::optional<std::string> path = path_of_file_uri(uri)) paths.push_back(normal_path(*path));
    auto root_path = params.find("rootPath");
    if (paths.empty() && root_path != params.end() && root_path->is_string()) {
        std::string path = root_path->get<std::string>();
        if (!path.empty() && path.front() == '/') paths.push_back(normal_path(path));
    }
    for (std::string& path : paths)
        while (path.size() > 1 && path.back() == '/') path.pop_back();
    return paths;
}

// Options in initializationOptions: {"runOnSave": true, "program": PATH,
// "args": [WORDS]}.  Anything else is passed over.
void read_options(Session& session, const json& params)
{
    auto options = params.find("initializationOptions");
    if (options == params.end() || !options->is_object()) return;
    auto run = options->find("runOnSave");
    session.run_tool_on_save = run != options->end() && run->is_boolean() && run->get<bool>();
    auto program = options->find("program");
    if (program != options->end() && program->is_string() && !program->get<std::string>().empty())
        session.tool.program = program->get<std::string>();
    auto args = options->find("args");
    if (args != options->end() && args->is_array()) {
        session.tool.args.clear();
        for (const json& arg : *args)
            if (arg.is_string()) session.tool.args.push_back(arg.get<std::string>());
    }
}

bool client_offers_watching(const json& params)
{
    const json* at = &params;
    for (const char* key : {"capabilities", "workspace", "didChangeWatchedFiles", "dynamicRegistration"}) {
        if (!at->is_object() || !at->contains(key)) return false;
        at = &(*at)[key];
    }
    return at->is_boolean() && at->get<bool>();
}

}  // namespace

void notify(Session& session, const std::string& method, json params)
{
    session.send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

json on_initialize(Session& session, const json& params)
{
    if (!params.is_object()) throw BadParams{"params is no object"};
    session.folders = folders_of(params);
    session.client_watches_files = client_offers_watching(params);
    session.client_resolves_symbol_ranges = client_resolves_symbol_ranges(params);
    read_options(session, params);
    read_search_options(session, params);
    session.client_takes_label_offsets = client_takes_label_offsets(params);
    current_tags(session, tags_paths_for(session, std::nullopt));
    json capabilities = {
        {"positionEncoding", "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", {{"includeText", false}}}}},
        {"definitionProvider", true},
        {"declarationProvider", true},
        {"workspaceSymbolProvider", {{"resolveProvider", true}}},
        {"documentSymbolProvider", true},
        {"completionProvider", {{"resolveProvider", false}}},
        {"hoverProvider", true},
        {"referencesProvider", {{"workDoneProgress", true}}},
        {"documentHighlightProvider", true},
        {"signatureHelpProvider", {{"triggerCharacters", {"(", ","}}}},
        {"workspace", workspace_folders_capability()},
    };
    return {{"capabilities", capabilities}, {"serverInfo", {{"name", "bramblex-lsp"}, {"version", "1"}}}};
}

void on_initialized(Session& session, const json&)
{
    if (!session.client_watches_files) return;
    json watcher = {{"globPattern", "**/tags"}};
    json registration = {{"id", "bramblex-tags"},
                         {"method", "workspace/didChangeWatchedFiles"},
                         {"registerOptions", {{"watchers", json::array({watcher})}}}};
    session.send({{"jsonrpc", "2.0"},
                  {"id", session.next_request_id++},
                  {"method", "client/registerCapability"},
                  {"params", {{"registrations", json::array({registration})}}}});
}

void on_did_open(Session& session, const json& params)
{
    std::optional<std::string> path = document_path(params);
    std::string text = string_member(member(params, "textDocument"), "text");
    if (path) session.documents[*path] = std::move(text);
}

void on_did_change(Session& session, const json& params)
{
    std::optional<std::string> path = document_path(params);
    const json& changes = member(params, "contentChanges");
    if (!path || !changes.is_array() || changes.empty()) return;
    const json& last = changes.back();
    // The server asks for whole texts; a change of a range leaves the
    // document to be read from its file.
    if (!last.is_object() || last.contains("range") || !last.contains("text") || !last["text"].is_string()) {
        session.documents.erase(*path);
        return;
    }
    session.documents[*path] = last["text"].get<std::string>();
}

void on_did_close(Session& session, const json& params)
{
    if (std::optional<std::string> path = document_path(params)) session.documents.erase(*path);
}

void on_did_save(Session& session, const json& params)
{
    std::optional<std::string> path = document_path(params);
    if (!path || !session.run_tool_on_save || !session.tool_runs_allowed) return;
    // The run belongs to the innermost workspace folder that holds the
    // document.  Outside every folder nothing runs: the "tags" in the
    // document's own directory may be another tool's file, or one the user
    // keeps by hand, and a run would replace it.
    const std::string* folder = nullptr;
    for (const std::string& candidate : session.folders)
        if (is_inside(*path, candidate) && (!folder || candidate.size() > folder->size())) folder = &candidate;
    if (!folder) {
        notify(session, "window/logMessage",
               {{"type", message_type_log},
                {"message", "bramblex not run: " + line_as_utf8(*path) + " is in no workspace folder"}});
        return;
    }
    if (std::optional<ToolOutcome> failed = session.runner.request(session.tool, *folder))
        report_tool_run(session, *failed);
}

void report_tool_run(Session& session, const ToolOutcome& outcome)
{
    std::string output = outcome.output;
    // Progress lines end in a carriage return; each becomes a line.
    std::replace(output.begin(), output.end(), '\r', '\n');
    std::string log = "bramblex in " + outcome.folder + ":\n" + line_as_utf8(output);
    notify(session, "window/logMessage", {{"type", message_type_log}, {"message", log}});
    if (outcome.exit_status == 0) {
        session.tags.mark_changed(tags_path_in(outcome.folder));
        return;
    }
    std::string why = !outcome.failure.empty() ? outcome.failure
                      : outcome.exit_status < 0 ? std::string("ended by a signal")
                                                : "exit status " + std::to_string(outcome.exit_status);
    notify(session, "window/showMessage",
           {{"type", message_type_error},
            {"message", "bramblex failed in " + outcome.folder + " (" + why + "); its output is in the log"}});
}

void on_watched_files_changed(Session& session, const json& params)
{
    const json& changes = member(params, "changes");
    if (!changes.is_array()) throw BadParams{"changes is no array"};
    for (const json& change : changes) {
        if (!change.is_object() || !change.contains("uri") || !change["uri"].is_string()) continue;
        if (std::optional<std::string> path = path_of_file_uri(change["uri"].get<std::string>()))
            session.tags.mark_changed(normal_path(*path));
    }
}

json on_definition(Session& session, const json& params)
{
    std::optional<std::string> path = document_path(params);
    const json& position = member(params, "position");
    if (!path) return json::array();
    std::optional<Word> word = word_at(document_text(session, *path), position, false);
    if (!word) return json::array();
    std::vector<TagsFile*> files = current_tags(session, tags_paths_for(session, path));
    std::vector<RecordRef> refs = records_named(files, word->text, path);
    std::vector<Place> places = session.tags.places(refs, session.documents);
    json locations = json::array();
    for (size_t i = 0; i < refs.size(); ++i) locations.push_back(location_json(TagsSet::source(refs[i]).uri, places[i]));
    return locations;
}

json on_workspace_symbol(Session& session, const json& params)
{
    std::string query = string_member(params, "query");
    return workspace_symbols(session, current_tags(session, tags_paths_for(session, std::nullopt)), query);
}

json on_workspace_symbol_resolve(Session& session, const json& params)
{
    return resolve_workspace_symbol(session, current_tags(session, tags_paths_for(session, std::nullopt)), params);
}

json on_document_symbol(Session& session, const json& params)
{
    std::optional<std::string> path = document_path(params);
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

json on_completion(Session& session, const json& params)
{
    std::optional<std::string> path = document_path(params);
    const json& position = member(params, "position");
    json items = json::array();
    if (!path) return {{"isIncomplete", false}, {"items", items}};
    std::optional<Word> word = word_at(document_text(session, *path), position, true);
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

json on_hover(Session& session, const json& params)
{
    std::optional<std::string> path = document_path(params);
    const json& position = member(params, "position");
    if (!path) return nullptr;
    std::optional<Word> word = word_at(document_text(session, *path), position, false);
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
