// The tags files that answer for a document, nearest first.
#include "lsp/tags_paths.h"

#include <algorithm>

#include "lsp/lookups.h"
#include "lsp/tags_set.h"
#include "platform/path_names.h"

namespace {

void add_once(std::vector<std::string>& paths, std::string path)
{
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
}

std::string parent_of(const std::string& path)
{
    return parent_folder(path);
}

// The folders from the document's up to top, nearest first; only its own
// when top does not hold it.
void add_chain(std::vector<std::string>& paths, const std::string& document, const std::string* top)
{
    std::string folder = parent_of(document);
    if (!top) {
        add_once(paths, tags_path_in(folder));
        return;
    }
    for (;;) {
        add_once(paths, tags_path_in(folder));
        if (path_names_equal(folder, *top) || !is_inside(folder, *top)) break;
        folder = parent_of(folder);
    }
}

// The innermost workspace folder that holds path, or none.
const std::string* folder_holding(const std::vector<std::string>& folders, const std::string& path)
{
    const std::string* found = nullptr;
    for (const std::string& folder : folders)
        if (is_inside(path, folder) && (!found || folder.size() > found->size())) found = &folder;
    return found;
}

}  // namespace

std::vector<std::string> tags_paths_nearest_first(const std::vector<std::string>& folders,
                                        const std::optional<std::string>& document, const OpenDocuments& open)
{
    std::vector<std::string> paths;
    if (document) add_chain(paths, *document, folder_holding(folders, *document));
    std::vector<std::string> of_folders;
    for (const std::string& folder : folders) of_folders.push_back(tags_path_in(folder));
    std::sort(of_folders.begin(), of_folders.end());
    for (std::string& path : of_folders) add_once(paths, std::move(path));
    if (!document)
        for (const auto& [path, text] : open)
            if (const std::string* top = folder_holding(folders, path)) add_chain(paths, path, top);
    return paths;
}
