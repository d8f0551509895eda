// Pieces the handlers share: reading the members of a request's
// parameters, and the ranges, locations, kinds and file names of answers.
#pragma once

#include <cstdint>
#include <string>

#include "lsp/session.h"

// A member of a parameter object; BadParams when it is missing or the
// object is none.
const json& member(const json& object, const char* key);
std::string string_member(const json& object, const char* key);
size_t position_member(const json& object, const char* key);

json range_json(uint32_t line, uint32_t start, uint32_t end);
json location_json(const std::string& uri, const Place& place);

// The SymbolKind of a record: by its kind when its tags file names one;
// else File for a file record, Method for a qualified name, Function
// otherwise.
int symbol_kind(const TagsRecord& record);
// The CompletionItemKind of a record, told the same way.
int completion_kind(const TagsRecord& record);

// The file of a record as the client shows it: its name in the tags file.
std::string shown_file(const TagsRecord& record);
