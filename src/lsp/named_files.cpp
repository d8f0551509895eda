// Lists the source files of a tags file once per reading of it.
#include "lsp/named_files.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

const std::vector<std::string>& files_named_by(TagsFile& tags, NamedFilesCache& cache)
{
    NamedFiles& known = cache[tags.path];
    if (known.generation == tags.generation) return known.paths;
    known.paths.clear();
    // Many records share a file name; each name is resolved to a path once.
    std::unordered_set<std::string_view> seen;
    TagsRecord record;
    for (RecordWalk walk(tags.index);;) {
        uint32_t offset = walk.next(record);
        if (offset == no_record) break;
        if (seen.insert(record.file).second) known.paths.push_back(TagsSet::source_path({&tags, offset}));
    }
    std::sort(known.paths.begin(), known.paths.end());
    known.paths.erase(std::unique(known.paths.begin(), known.paths.end()), known.paths.end());
    known.generation = tags.generation;
    return known.paths;
}
