// Reading the parameters of each method into its structure.
#include "lsp/params.h"

#include <algorithm>
#include <limits>

#include "lsp/tags_set.h"
#include "lsp/uri.h"
#include "platform/path_names.h"

namespace {

// The largest line or column the protocol's uinteger holds.
constexpr int64_t largest_position = std::numeric_limits<int32_t>::max();
// The largest process id of any system the server runs on (32 bits).
constexpr int64_t largest_process_id = std::numeric_limits<uint32_t>::max();

// An optional member: nullptr when it is missing or null.
const json* optional_member(const json& object, const char* key)
{
    // Without this check a value of the wrong type would look like a missing member, since find
    // gives end() on anything but an object. The pointer returned leads into object and is good no
    // longer than it.
    if (!object.is_object()) throw BadParams{std::string("not an object where ") + key + " is expected"};
    auto found = object.find(key);
    if (found == object.end() || found->is_null()) return nullptr;
    return &*found;
}

std::optional<std::string> normal_path_of_uri(const std::string& uri)
{
    // A URI that names no file gives nothing, and each caller decides what that means: folders and
    // watched files are passed over, a document is left without a path, and a symbol to resolve is
    // refused.
    std::optional<std::string> path = path_of_file_uri(uri);
    if (path) *path = normal_path(*path);
    return path;
}

// The workspace folders: workspaceFolders, else rootUri, else rootPath.
std::vector<std::string> folders_of(const json& params)
{
    // The fallbacks look at different lists: rootUri counts when no URI was collected, rootPath
    // when no URI gave a path. So if workspaceFolders holds just one URI that is no file's,
    // rootUri is not used but rootPath is.
    std::vector<std::string> uris;
    if (const json* folders = optional_member(params, "workspaceFolders"); folders && folders->is_array()) {
        // A malformed entry is skipped. contains comes before the [] because a const json must not
        // be indexed with a key it lacks.
        for (const json& folder : *folders)
            if (folder.is_object() && folder.contains("uri") && folder["uri"].is_string())
                uris.push_back(folder["uri"].get<std::string>());
    }
    const json* root_uri = optional_member(params, "rootUri");
    if (uris.empty() && root_uri && root_uri->is_string()) uris.push_back(root_uri->get<std::string>());
    std::vector<std::string> paths;
    for (const std::string& uri : uris)
        if (std::optional<std::string> path = normal_path_of_uri(uri)) paths.push_back(*path);
    const json* root_path = optional_member(params, "rootPath");
    if (paths.empty() && root_path && root_path->is_string()) {
        std::string path = root_path->get<std::string>();
        if (path_root_length(generic_path(path)) > 0) paths.push_back(normal_path(path));
    }
    // "/w/" becomes "/w", while a root such as "/" keeps its slash. is_inside takes a folder that
    // ends in '/' for a root, so no other may end in one. The size test comes first and keeps
    // back() off an empty path.
    for (std::string& path : paths)
        while (path.size() > path_root_length(path) && path.back() == '/') path.pop_back();
    return paths;
}

bool is_true_at(const json& object, std::initializer_list<const char*> keys)
{
    const json* at = find_path(object, keys);
    return at && at->is_boolean() && at->get<bool>();
}

bool array_at_holds(const json& object, std::initializer_list<const char*> keys, const char* value)
{
    const json* at = find_path(object, keys);
    return at && at->is_array() && std::find(at->begin(), at->end(), json(value)) != at->end();
}

// The first of the content formats the client lists, in its order of
// preference, that the server writes; plain text when it lists none.
std::string preferred_format(const json& object, std::initializer_list<const char*> keys)
{
    const json* at = find_path(object, keys);
    if (!at || !at->is_array()) return "plaintext";
    // The first known format wins, so ["plaintext", "markdown"] gives plaintext. An entry that is
    // no string equals neither, so get is reached only for strings.
    for (const json& format : *at)
        if (format == "markdown" || format == "plaintext") return format.get<std::string>();
    return "plaintext";
}

ClientFeatures features_of(const json& params)
{
    ClientFeatures features;
    features.watches_files = is_true_at(params, {"capabilities", "workspace", "didChangeWatchedFiles", "dynamicRegistration"});
    // "location.range" is one string in the properties array, not two more steps of the path.
    features.resolves_symbol_ranges =
        array_at_holds(params, {"capabilities", "workspace", "symbol", "resolveSupport", "properties"}, "location.range");
    features.hover_markdown = preferred_format(params, {"capabilities", "textDocument", "hover", "contentFormat"}) ==
                              "markdown";
    features.signature_label_offsets =
        is_true_at(params, {"capabilities", "textDocument", "signatureHelp", "signatureInformation",
                            "parameterInformation", "labelOffsetSupport"});
    features.work_done_progress = is_true_at(params, {"capabilities", "window", "workDoneProgress"});
    return features;
}

// Options of the wrong type are passed over, as unknown ones are: a
// client's settings should not keep the server from starting.
ServerOptions options_of(const json& params)
{
    ServerOptions options;
    const json* given = optional_member(params, "initializationOptions");
    if (!given || !given->is_object()) return options;
    options.search = search_options_of(*given);
    auto run = given->find("runOnSave");
    options.run_tool_on_save = run != given->end() && run->is_boolean() && run->get<bool>();
    auto program = given->find("program");
    if (program != given->end() && program->is_string() && !program->get<std::string>().empty())
        options.program = program->get<std::string>();
    auto encoding = given->find("encoding");
    if (encoding != given->end() && encoding->is_string()) options.encoding = encoding->get<std::string>();
    auto args = given->find("args");
    if (args != given->end() && args->is_array()) {
        // emplace makes args present even if nothing is pushed, so [] means no arguments while a
        // missing args leaves the session's. Entries that are no strings are dropped: ["-R", 5,
        // "src"] gives "-R" and "src".
        options.args.emplace();
        for (const json& arg : *args)
            if (arg.is_string()) options.args->push_back(arg.get<std::string>());
    }
    return options;
}

std::optional<uint64_t> unsigned_member(const json& object, const char* key)
{
    // The parser stores an integer without a minus sign as unsigned, so 7 is taken, while -1, 7.0
    // and "7" give nothing.
    auto found = object.find(key);
    if (found == object.end() || !found->is_number_unsigned()) return std::nullopt;
    return found->get<uint64_t>();
}

}  // namespace

// Unlike in optional_member, a member that is null counts as present here and is left to the
// caller's type check. The reference leads into object, which has to outlive it.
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

bool bool_member(const json& object, const char* key)
{
    const json& value = member(object, key);
    if (!value.is_boolean()) throw BadParams{std::string(key) + " is no boolean"};
    return value.get<bool>();
}

uint32_t position_member(const json& object, const char* key)
{
    const json& value = member(object, key);
    // A number above the int64_t range is refused too: 18446744073709551615 reads as -1 and fails
    // the first comparison. The largest accepted is 2147483647, so the cast to uint32_t loses
    // nothing.
    if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > largest_position)
        throw BadParams{std::string(key) + " is no position"};
    return static_cast<uint32_t>(value.get<int64_t>());
}

DocumentId document_member(const json& object, const char* key)
{
    DocumentId document;
    document.uri = string_member(member(object, key), "uri");
    // Empty when the URI is no file's, which is no error here; uri keeps the client's spelling
    // either way.
    document.path = normal_path_of_uri(document.uri);
    return document;
}

Position position_of(const json& position)
{
    return {position_member(position, "line"), position_member(position, "character")};
}

const json* find_path(const json& object, std::initializer_list<const char*> keys)
{
    // Unlike member, this does not throw: a missing key, or a step through something other than an
    // object, gives nullptr. A null at the end of the path is found and returned, so callers still
    // test the type.
    const json* at = &object;
    for (const char* key : keys) {
        if (!at->is_object()) return nullptr;
        auto found = at->find(key);
        if (found == at->end()) return nullptr;
        at = &*found;
    }
    return at;
}

void read_params(const json&, NoParams&) {}

void read_params(const json& params, DocumentParams& out)
{
    out.document = document_member(params);
}

void read_params(const json& params, PositionParams& out)
{
    out.document = document_member(params);
    out.position = position_of(member(params, "position"));
}

void read_params(const json& params, DidOpenParams& out)
{
    out.document = document_member(params);
    out.text = string_member(member(params, "textDocument"), "text");
}

void read_params(const json& params, DidChangeParams& out)
{
    out.document = document_member(params);
    const json& changes = member(params, "contentChanges");
    if (!changes.is_array() || changes.empty()) throw BadParams{"contentChanges is no array of changes"};
    // Each change is expected to hold the whole text, so the last one decides: "a" then "b" leaves
    // "b". One with a range is a partial edit, and out.text is then left as it was.
    const json& last = changes.back();
    if (last.is_object() && !last.contains("range") && last.contains("text") && last["text"].is_string())
        out.text = last["text"].get<std::string>();
}

void read_params(const json& params, WatchedFilesParams& out)
{
    const json& changes = member(params, "changes");
    if (!changes.is_array()) throw BadParams{"changes is no array"};
    for (const json& change : changes) {
        // An entry without a usable URI is skipped so that the others still count. The kind of
        // change is not read: a created, changed or deleted file gives its path alike.
        if (!change.is_object() || !change.contains("uri") || !change["uri"].is_string()) continue;
        if (std::optional<std::string> path = normal_path_of_uri(change["uri"].get<std::string>()))
            out.paths.push_back(*path);
    }
}

void read_params(const json& params, WorkspaceSymbolParams& out)
{
    out.query = string_member(params, "query");
}

void read_params(const json& params, SymbolResolveParams& out)
{
    out.name = string_member(params, "name");
    std::optional<std::string> path = normal_path_of_uri(string_member(member(params, "location"), "uri"));
    if (!path) throw BadParams{"location.uri is no file's"};
    out.path = *path;
    out.symbol = params;
    // data may be missing or null, and generation and record are read independently, so a handler
    // can find either one empty.
    if (const json* data = optional_member(params, "data"); data && data->is_object()) {
        out.generation = unsigned_member(*data, "generation");
        out.record = unsigned_member(*data, "record");
    }
}

void read_params(const json& params, InitializeParams& out)
{
    // Past this check the members read here may be missing: {} leaves process_id as it was and
    // gives no folders and the default options.
    if (!params.is_object()) throw BadParams{"params is no object"};
    // An id no process can have (0 and below name groups of processes) is
    // taken as none.
    if (const json* process = optional_member(params, "processId");
        process && process->is_number_integer() && process->get<int64_t>() > 0 &&
        process->get<int64_t>() <= largest_process_id)
        out.process_id = process->get<int64_t>();
    out.folders = folders_of(params);
    out.client = features_of(params);
    out.options = options_of(params);
}
