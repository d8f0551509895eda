// The server's search for a record's line written the plain way, line by
// line over a text split into lines, for the tests and the fuzz target to
// hold the server's search over the whole text against.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "tagsfile/tags_reader.h"

// The 0-based number of the line the record describes: the first line its
// pattern matches; when none does (the file changed since the run), the
// first line that holds the name as a whole word; else the first line.
size_t reference_record_line(const TagsRecord& record, const std::vector<std::string_view>& lines);
