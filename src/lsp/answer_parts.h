// Pieces the handlers share: the ranges, locations, kinds and file names
// of answers.
#pragma once

#include <cstdint>
#include <string>

#include "lsp/session.h"

json range_json(uint32_t line, uint32_t start, uint32_t end);
json location_json(const std::string& uri, const Place& place);

// The SymbolKind of a record: by its kind when its tags file names one;
// else File for a file record, Method for a qualified name, Function
// otherwise.
int symbol_kind(const TagsRecord& record);
// The CompletionItemKind of a record, told the same way.
int completion_kind(const TagsRecord& record);

// The file and the name of a record as the client shows them: as the tags
// file has them, in UTF-8.
std::string shown_file(const TagsRecord& record, const TextDecoding& decoding);
std::string shown_name(const TagsRecord& record, const TextDecoding& decoding);
