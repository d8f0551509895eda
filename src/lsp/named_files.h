// The source files that the tags files name: what a search over the whole
// project reads.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lsp/tags_set.h"

// The files of one reading of a tags file.
struct NamedFiles {
    uint64_t generation = 0;
    std::vector<std::string> paths;
};
// By the path of the tags file.
using NamedFilesCache = std::map<std::string, NamedFiles>;

// The paths of the source files that the records of a tags file name, each
// once, in byte order; listed once for each reading of the tags file.
const std::vector<std::string>& files_named_by(TagsFile& tags, NamedFilesCache& cache);
