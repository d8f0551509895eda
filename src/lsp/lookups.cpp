// The tags files for a document, documents' text, and names and their
// records.
#include "lsp/lookups.h"

#include <algorithm>

#include "lsp/pattern_search.h"
#include "platform/path_names.h"

bool is_inside(const std::string& path, const std::string& folder)
{
    // A root ("/", "C:/") ends in its '/' already.
    bool root = !folder.empty() && folder.back() == '/';
    if (path.size() <= folder.size() || !path_names_equal(std::string_view(path).substr(0, folder.size()), folder))
        return false;
    return root || path[folder.size()] == '/';
}

std::string tags_path_in(const std::string& folder)
{
    return !folder.empty() && folder.back() == '/' ? folder + tags_file_name : folder + "/" + tags_file_name;
}

std::vector<std::string> tags_paths_for(const Session& session, const std::optional<std::string>& document)
{
    std::vector<std::string> paths;
    for (const std::string& folder : session.folders) paths.push_back(tags_path_in(folder));
    if (document) {
        bool inside = std::any_of(session.folders.begin(), session.folders.end(),
                                  [&](const std::string& folder) { return is_inside(*document, folder); });
        if (!inside) paths.push_back(tags_path_in(parent_folder(*document)));
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

std::vector<TagsFile*> current_tags(Session& session, const std::vector<std::string>& paths)
{
    std::vector<TagsFile*> files;
    for (const std::string& path : paths) files.push_back(&session.tags.current(path));
    return files;
}

std::string document_text(const Session& session, const std::string& path)
{
    auto open = session.documents.find(path);
    if (open != session.documents.end()) return open->second;
    return read_small_file(path).value_or(std::string{});
}

std::optional<Word> word_at(const std::string& text, Position position, bool only_before)
{
    SourceText source = split_source_text(text);
    if (position.line >= source.lines.size()) return std::nullopt;
    std::string_view line = source.lines[position.line];
    size_t cursor = byte_offset_of_column(line, position.character);
    size_t start = cursor;
    while (start > 0 && is_tag_name_char(line[start - 1])) --start;
    size_t end = cursor;
    if (!only_before)
        while (end < line.size() && is_tag_name_char(line[end])) ++end;
    if (start == end && !only_before) return std::nullopt;
    Word word{std::string(line.substr(start, end - start)), position.line,
              static_cast<uint32_t>(utf16_column(line, start)), static_cast<uint32_t>(utf16_column(line, end))};
    return word;
}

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
