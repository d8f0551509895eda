// The tags files for a document, documents' text, and names and their
// records.
#include "lsp/lookups.h"

#include <algorithm>
#include <filesystem>

#include "lsp/pattern_search.h"
#include "lsp/tags_paths.h"

bool is_inside(const std::string& path, const std::string& folder)
{
    if (folder == "/") return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::string tags_path_in(const std::string& folder)
{
    return folder == "/" ? std::string("/") + tags_file_name : folder + "/" + tags_file_name;
}

std::vector<std::string> tags_paths_for(const Session& session, const std::optional<std::string>& document)
{
    return tags_paths_nearest_first(session.folders, document, session.documents);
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
    drop_repeated(found);
    if (document)
        std::stable_partition(found.begin(), found.end(),
                              [&](const RecordRef& ref) { return TagsSet::source_path(ref) == *document; });
    return found;
}
