// The search behind workspace/symbol: tag names that contain a query in
// any letter case, ranked so that a short answer holds the best of them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tagsfile/tags_reader.h"

// Every record's name with its letters folded, made once per tags file so
// that a query folds only itself.  The name of record i is
// text.substr(start[i], records[i].name.size()).
struct FoldedNames {
    std::string text;
    std::vector<uint32_t> start;
};
FoldedNames fold_names(const TagsIndex& index);

// How well a name fits a query; a lower rank is better.
enum class MatchRank : uint8_t {
    whole,       // the name is the query
    prefix,      // the name begins with it
    word_start,  // a part of the name does: after "::" or '_', or at a capital after a small letter
    inside,      // anywhere else
};

struct SymbolMatch {
    MatchRank rank;
    uint32_t length;  // of the name: shorter names first within a rank
    uint32_t record;
};

// The records whose name contains query (letter case folded), in record
// order, each with its rank.  An empty query matches every record, all of
// one rank and length, so that they keep the order of the tags file.
std::vector<SymbolMatch> match_symbols(const TagsIndex& index, const FoldedNames& folded, std::string_view query);
