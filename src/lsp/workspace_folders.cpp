// Keeps the session's folders as the client changes them.
#include "lsp/workspace_folders.h"

#include <algorithm>

#include "lsp/lookups.h"
#include "lsp/uri.h"

namespace {

// Turns the client's folder event into two lists of normal paths and applies them to the session.
// Removed folders leave first, then the tags and named files that no remaining folder holds, then
// the added folders join and the tags are brought up to date.
std::vector<std::string> folder_paths(const json& event, const char* key)
{
    std::vector<std::string> paths;
    const json& folders = member(event, key);
    if (!folders.is_array()) throw BadParams{std::string(key) + " is no array"};
    for (const json& folder : folders) {
        std::optional<std::string> path = path_of_file_uri(string_member(folder, "uri"));
        if (!path) continue;
        // Folders are later compared as whole strings, so "/work/a/" has to become "/work/a"; a
        // lone "/" keeps its slash.
        std::string normal = normal_path(*path);
        while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
        paths.push_back(std::move(normal));
    }
    return paths;
}


}  // namespace

void read_params(const json& params, WorkspaceFoldersParams& out)
{
    const json& event = member(params, "event");
    out.added = folder_paths(event, "added");
    out.removed = folder_paths(event, "removed");
}

void on_workspace_folders_changed(Session& session, const WorkspaceFoldersParams& params)
{
    // This comes first because still_held looks through session.folders and must find only those
    // that stay.
    for (const std::string& folder : params.removed) std::erase(session.folders, folder);
    // A tags file inside a removed folder is let go, and what was listed of
    // it, unless a folder still open holds it too.
    auto still_held = [&](const std::string& path) {
        return std::any_of(session.folders.begin(), session.folders.end(),
                           [&](const std::string& folder) { return is_inside(path, folder); });
    };
    auto removed_holds = [&](const std::string& path) {
        return std::any_of(params.removed.begin(), params.removed.end(),
                           [&](const std::string& folder) { return is_inside(path, folder); });
    };
    // The predicate tells what to keep: with "/work" and "/work/a" open and "/work/a" removed, a
    // file in "/work/a" stays because "/work" still holds it.
    session.tags.forget_unless([&](const std::string& path) { return !removed_holds(path) || still_held(path); });
    std::erase_if(session.named_files,
                  [&](const auto& entry) { return removed_holds(entry.first) && !still_held(entry.first); });
    // Each folder is pushed before the next is looked up, so one listed twice is also added once.
    for (const std::string& folder : params.added)
        if (std::find(session.folders.begin(), session.folders.end(), folder) == session.folders.end())
            session.folders.push_back(folder);
    current_tags(session, tags_paths_for(session, std::nullopt));
}

json workspace_folders_capability()
{
    return {{"workspaceFolders", {{"supported", true}, {"changeNotifications", true}}}};
}
