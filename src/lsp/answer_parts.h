// Pieces the handlers share: the ranges, locations, kinds and file names
// of answers.
#pragma once

#include <cstdint>
#include <string>

#include "lsp/session.h"

json range_json(uint32_t line, uint32_t start, uint32_t end);
json location_json(const std::string& uri, const Place& place);

// The SymbolKind of a record: File for a file record, Method for a
// qualified name, Function otherwise.
int symbol_kind(const TagsRecord& record);
// The CompletionItemKind of a record, told the same way.
int completion_kind(const TagsRecord& record);

// The file of a record as the client shows it: its name in the tags file.
std::string shown_file(const TagsRecord& record);
