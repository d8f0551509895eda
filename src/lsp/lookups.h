// What the answers share: the tags files that answer for a document, the
// text of a document, the name under the cursor and the records of a name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lsp/params.h"

// The name of the tags file in a folder.
constexpr const char* tags_file_name = "tags";

// True when path is inside folder (never folder itself).
bool is_inside(const std::string& path, const std::string& folder);
std::string tags_path_in(const std::string& folder);

// The tags files that answer for a document, nearest first (see
// tags_paths_nearest_first).
std::vector<std::string> tags_paths_for(const Session& session, const std::optional<std::string>& document);

// The tags files, each read again if it changed.  Called once per request,
// before any record is looked at.
std::vector<TagsFile*> current_tags(Session& session, const std::vector<std::string>& paths);

// The client's text of an open document, else the file's, as UTF-8.
std::string document_text(const Session& session, const std::string& path);

struct Word {
    std::string text;
    uint32_t line;
    uint32_t start;  // UTF-16 columns
    uint32_t end;
};

// The name under the cursor, or the one that ends right before it.  A ':'
// is part of a name only in a "::" between two parts of a qualified name:
// in "ok ? g(1):g(2)", "case 1:lookup(3)" and "::lookup(4)" the names are
// g, lookup and lookup, in "Stack::push(x)" it is Stack::push.  With
// only_before, the part of the name before the cursor (for completion),
// which may end in the "::" being typed.
std::optional<Word> word_at(const std::string& text, Position position, bool only_before);

// Every record for a name: exact letter case first, and when nothing
// matches so, any letter case.  Those of the current document come first;
// the order of the tags files holds among the rest.
std::vector<RecordRef> records_named(const std::vector<TagsFile*>& files, const std::string& name,
                                     const std::optional<std::string>& document);
