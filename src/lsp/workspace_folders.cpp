// Keeps the session's folders as the client changes them.
#include "lsp/workspace_folders.h"

#include <algorithm>

#include "lsp/answer_parts.h"
#include "lsp/requests.h"
#include "lsp/uri.h"

namespace {

// The folders of one list of the event, as absolute, normal paths without
// a trailing '/'; a URI that is no file's is passed over.
std::vector<std::string> folder_paths(const json& event, const char* key)
{
    std::vector<std::string> paths;
    const json& folders = member(event, key);
    if (!folders.is_array()) throw BadParams{std::string(key) + " is no array"};
    for (const json& folder : folders) {
        std::optional<std::string> path = path_of_file_uri(string_member(folder, "uri"));
        if (!path) continue;
        std::string normal = normal_path(*path);
        while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
        paths.push_back(std::move(normal));
    }
    return paths;
}

bool is_at_or_below(const std::string& path, const std::string& folder)
{
    if (path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}

}  // namespace

void on_workspace_folders_changed(Session& session, const json& params)
{
    const json& event = member(params, "event");
    // Both lists are read before either is applied, so that a bad one
    // changes nothing.
    std::vector<std::string> removed = folder_paths(event, "removed");
    std::vector<std::string> added = folder_paths(event, "added");
    for (const std::string& folder : removed) {
        std::erase(session.folders, folder);
        std::erase_if(session.named_files, [&](const auto& entry) { return is_at_or_below(entry.first, folder); });
    }
    for (const std::string& folder : added)
        if (std::find(session.folders.begin(), session.folders.end(), folder) == session.folders.end())
            session.folders.push_back(folder);
    tags_for(session, std::nullopt);
}

json workspace_folders_capability()
{
    return {{"workspaceFolders", {{"supported", true}, {"changeNotifications", true}}}};
}
