// The protocol's kinds of symbols and completion items for the kinds of
// records that other tools' tags files name.
#pragma once

#include <optional>

#include "tagsfile/tags_reader.h"

// The SymbolKind and CompletionItemKind of a record's kind; nothing for a
// record without one (the tool's own), whose kind follows from its shape.
std::optional<int> symbol_kind_of(TagKind kind);
std::optional<int> completion_kind_of(TagKind kind);
