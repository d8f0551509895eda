// The tags files for a document, documents' text, and names and their
// records.
#include "lsp/lookups.h"

#include <algorithm>

#include "lsp/pattern_search.h"
#include "lsp/tags_paths.h"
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
    std::string text = read_small_file(path).value_or(std::string{});
    session.tags.decoding().make_utf8(text);
    return text;
}

namespace {

// A character of a name other than ':', which joins the parts of a
// qualified name only as "::".
bool is_name_part_char(char c)
{
    return c != ':' && is_tag_name_char(c);
}

bool is_qualifier_at(std::string_view line, size_t at)
{
    return at + 1 < line.size() && line[at] == ':' && line[at + 1] == ':';
}

// The start of the name that ends at end: back over its characters, and
// over each "::" that has a part before it and one after it (or, with
// open_end, the cursor right after it, where a qualified name is being
// typed).  Example: in "case 1:Stack::push(x)" from the end of "push", back
// to 'S'; the single ':' after 1 is no part of a name.
size_t name_start(std::string_view line, size_t end, bool open_end)
{
    size_t start = end;
    for (;;) {
        if (start > 0 && is_name_part_char(line[start - 1])) {
            --start;
            continue;
        }
        bool part_after = start < line.size() && is_name_part_char(line[start]);
        bool qualifier = start >= 3 && is_qualifier_at(line, start - 2) && is_name_part_char(line[start - 3]);
        if (!qualifier || !(part_after || (open_end && start == end))) return start;
        start -= 2;
    }
}

// The end of the name that goes on from start, the same way.
size_t name_end(std::string_view line, size_t start)
{
    size_t end = start;
    for (;;) {
        if (end < line.size() && is_name_part_char(line[end])) {
            ++end;
            continue;
        }
        bool part_before = end > 0 && is_name_part_char(line[end - 1]);
        if (!part_before || !is_qualifier_at(line, end) || end + 2 >= line.size() ||
            !is_name_part_char(line[end + 2]))
            return end;
        end += 2;
    }
}

}  // namespace

std::optional<Word> word_at(const std::string& text, Position position, bool only_before)
{
    SourceText source = split_source_text(text);
    if (position.line >= source.lines.size()) return std::nullopt;
    std::string_view line = source.lines[position.line];
    size_t cursor = byte_offset_of_column(line, position.character);
    size_t start = name_start(line, cursor, only_before);
    size_t end = only_before ? cursor : name_end(line, cursor);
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
